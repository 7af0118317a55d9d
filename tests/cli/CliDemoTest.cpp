// The command line's demo run as a process against the printers of scenario files: each
// command's main path, its failures and every exit status, the events of --json, requests to
// end the program while the printer is being changed, and a terminal's question and lines.
#include "DesktopIdentity.h"
#include "TerminalRun.h"
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace tov::testing {
namespace {

using Json = nlohmann::json;

// The paths come from build definitions, so the tests run the demo built alongside them.
const std::string kProgram = CLI_DEMO_PATH;
const std::filesystem::path kScenarios = TOV_SCENARIO_DIR;
const std::filesystem::path kCliScenarios = TOV_CLI_SCENARIO_DIR;
// Fast enough for the waits of an update, slow enough for the printers' own timing to hold.
constexpr double kClockFactor = 1000.0;

// exitStatus stays -1 when the process did not exit normally, for example after a crash.
struct CliResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Splits on newlines; a trailing newline adds no empty line, so "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// With --json, each output line is one JSON object; a line that is not JSON makes parse throw and
// fails the test.
std::vector<Json> eventsOf(const std::string& out) {
    std::vector<Json> events;
    for (const std::string& line : linesOf(out)) {
        events.push_back(Json::parse(line));
    }
    return events;
}

class CliDemoTest : public ::testing::Test {
protected:
    // The scenario's printers on the demo's bus, its data files in a folder of the test's own.
    [[nodiscard]] std::vector<std::string> scenario(const std::filesystem::path& file,
                                                    double clockFactor = kClockFactor, bool withData = true) {
        // Each call gets a new folder, Data1 then Data2 and so on, so one run's files cannot
        // affect the next.
        dataFolder_ = folder.path() / ("Data" + std::to_string(++scenarios_));
        const ScenarioReadResult read = readScenarioFile(file);
        // Failures are recorded with EXPECT rather than ASSERT so the function can still return
        // arguments; the data folder is made only when the scenario was read.
        EXPECT_TRUE(read.plan) << read.error.text();
        std::string error;
        if (read.plan) {
            EXPECT_TRUE(makeScenarioDataFolder(*read.plan, dataFolder(), error)) << error;
        }
        std::vector<std::string> arguments{"--scenario", file.string(), "--clock-factor",
                                           std::to_string(clockFactor)};
        // The list tests pass false and get no --data option.
        if (withData) {
            arguments.insert(arguments.end(), {"--data", dataFolder().string()});
        }
        return arguments;
    }

    // The data folder of the last scenario: each has a new one.
    [[nodiscard]] const std::filesystem::path& dataFolder() const { return dataFolder_; }

    static QStringList qtArguments(const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        return list;
    }

    // Waits with no time limit, then reads both streams whole after the process has ended.
    static CliResult finish(QProcess& process) {
        process.waitForFinished(-1);
        CliResult result;
        result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out += process.readAllStandardOutput().toStdString();
        result.err += process.readAllStandardError().toStdString();
        return result;
    }

    // Runs the demo with the command's words and the scenario's options; its input is not a
    // terminal.
    static CliResult run(std::vector<std::string> words, const std::vector<std::string>& options,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        // The scenario's options follow the command's words, as in check --scenario file
        // --clock-factor 1000 --data folder.
        words.insert(words.end(), options.begin(), options.end());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(kProgram), qtArguments(words));
        EXPECT_TRUE(process.waitForStarted(-1));
        // Closing stdin leaves the demo with no input and no terminal, so a command that would ask
        // needs --yes.
        process.closeWriteChannel();
        return finish(process);
    }

    TempFolder folder;

private:
    std::filesystem::path dataFolder_;
    int scenarios_ = 0;
};

// The scenario has three printers: one readable, one without access and one held by another
// program; the table shows a header plus one line for each, and JSON lists the same three.
TEST_F(CliDemoTest, ListShowsEveryPrinterOfOursAndWhyOneCouldNotBeRead) {
    const auto options = scenario(kCliScenarios / "list-printers.json", kClockFactor, false);
    const CliResult table = run({"list"}, options);
    EXPECT_EQ(table.exitStatus, 0) << table.err;
    const std::vector<std::string> lines = linesOf(table.out);
    ASSERT_EQ(lines.size(), 4U) << table.out;
    EXPECT_EQ(lines[0].find("BUS  ADDRESS  PRODUCT  MODEL   VERSION  HELD  STATUS"), 0U) << lines[0];
    EXPECT_NE(lines[1].find("0x1101   IJ-200  1.020    no    10 (normal mode, ready)"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("?     no access: run as root"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("0x10D6   ?       ?        yes   held by another program"), std::string::npos)
        << lines[3];

    const CliResult json = run({"list", "--json"}, options);
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    const Json printers = Json::parse(json.out);
    ASSERT_EQ(printers.size(), 3U);
    EXPECT_EQ(printers[0]["model"], "IJ-200");
    EXPECT_EQ(printers[0]["version"], "1.020");
    EXPECT_EQ(printers[0]["status"], "10");
    EXPECT_EQ(printers[0]["romMode"], "normal-ready");
    EXPECT_EQ(printers[0]["productId"], "0x1101");
    EXPECT_EQ(printers[0]["heldByOtherProgram"], false);
    EXPECT_EQ(printers[1]["access"], "no-access");
    EXPECT_TRUE(printers[1]["model"].is_null());
    EXPECT_EQ(printers[2]["access"], "held-by-other-program");
    EXPECT_EQ(printers[2]["heldByOtherProgram"], true);
}

TEST_F(CliDemoTest, ListWithoutAPrinterSaysSoAndExitsWithNoPrinter) {
    const auto options = scenario(kScenarios / "printer-check-no-printer.json", kClockFactor, false);
    const CliResult table = run({"list"}, options);
    // Exit status 3 means no printer, in both the table and the JSON form.
    EXPECT_EQ(table.exitStatus, 3);
    EXPECT_EQ(table.out, "No printer of ours is connected.\n");
    const CliResult json = run({"list", "--json"}, options);
    EXPECT_EQ(json.exitStatus, 3);
    EXPECT_EQ(json.out, "[]\n");
}

TEST_F(CliDemoTest, CheckSaysWhatTheUpdateWouldDoAndEndsWithTheStatusOfItsVerdict) {
    // Each row gives a scenario, an exit status, text expected somewhere in stdout and the start
    // of stderr; an empty err matches any stderr, since find("") returns 0.
    const struct {
        const char* scenario;
        int exitStatus;
        const char* out;
        const char* err;
    } rows[] = {
        {"success-command-blocks.json", 0,
         "Current version: 1.020\nNew version:     1.030\nVersion gate:    open: the update may start\n", ""},
        {"buttons-version-gate.json", 1,
         "Version gate:    closed\nNothing to do: the printer's firmware 1.03 is as new as the ROM data "
         "1.030 or newer: it is up to date.\n",
         ""},
        {"printer-check-no-printer.json", 3, "ROM data file:   ",
         "Error_003 (status 0x9004): No printer that is ready for the update was found."},
        {"printer-check-two-printers.json", 3,
         "ROM data file:   ", "Error_004 (status 0x9003): More than one printer of this model is connected."},
        {"start-up-no-rom-data.json", 4, "ROM data file:   none\n",
         "Error_007 (status 0x0B01): No firmware file that fits this printer was found"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scenario);
        const CliResult result = run({"check"}, scenario(kScenarios / row.scenario));
        EXPECT_EQ(result.exitStatus, row.exitStatus) << result.out << result.err;
        // scenario() has already run inside run's arguments, so dataFolder() is this row's folder,
        // and every check report starts with it.
        EXPECT_EQ(result.out.find("Data folder:     " + dataFolder().string()), 0U) << result.out;
        EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find(row.err), 0U) << result.err;
    }
}

// Status 0 means changed, 1 up to date, 3 no suitable printer, 4 refused before any change, and 5
// failed while the printer was being changed.
TEST_F(CliDemoTest, UpdateEndsWithTheExitStatusThatSaysWhetherThePrinterWasChanged) {
    const struct {
        std::filesystem::path scenario;
        double clockFactor;
        int exitStatus;
        Json key;
        Json finalState;
        std::vector<std::string> states;
    } rows[] = {
        {kScenarios / "success-command-blocks.json",
         kClockFactor,
         0,
         "PopUp",
         "Step2Progress_RomSuccess",
         {"Preparation", "RomSending", "RomWriting", "RomSuccess"}},
        {kScenarios / "buttons-version-gate.json", kClockFactor, 1, nullptr, nullptr, {}},
        {kScenarios / "printer-check-no-printer.json", kClockFactor, 3, "Error_003", nullptr, {}},
        {kScenarios / "printer-check-two-printers.json", kClockFactor, 3, "Error_004", nullptr, {}},
        {kScenarios / "start-up-no-rom-data.json", kClockFactor, 4, "Error_007", nullptr, {}},
        // Busy for 600 s of the printer's clock: the check sees it busy, the shift waits 3 s.
        {kCliScenarios / "refused-after-busy.json",
         200.0,
         4,
         "Error_006",
         "Step2Progress_Default",
         {"Preparation", "Default"}},
        {kScenarios / "sending-bulk-out-stall.json",
         kClockFactor,
         5,
         "Error_008",
         "Step2Progress_RomSendingInterruption",
         {"Preparation", "RomSending", "RomSendingInterruption"}},
        {kScenarios / "write-failure-mode-5.json",
         kClockFactor,
         5,
         "Error_009",
         "Step2Progress_RomWritingInterruption",
         {"Preparation", "RomSending", "RomWriting", "RomWritingInterruption"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scenario.filename().string());
        // --yes skips the question and --json gives one event per line.
        const CliResult result = run({"update", "--yes", "--json"}, scenario(row.scenario, row.clockFactor));
        EXPECT_EQ(result.exitStatus, row.exitStatus) << result.err;
        const std::vector<Json> events = eventsOf(result.out);
        ASSERT_GE(events.size(), 2U) << result.out;
        EXPECT_EQ(events.front()["event"], "check");
        std::vector<std::string> states;
        for (const Json& event : events) {
            if (event["event"] == "state") {
                // Each state loses its Step2Progress_ prefix; Step2Progress_RomSending becomes
                // RomSending.
                states.push_back(
                    event["state"].get<std::string>().substr(std::string("Step2Progress_").size()));
            }
        }
        EXPECT_EQ(states, row.states);
        const Json& end = events.back();
        EXPECT_EQ(end["event"], "end");
        EXPECT_EQ(end["exitStatus"], row.exitStatus);
        // A null key or state in a row means the end event must have null there; a missing field
        // also reads as null through operator[].
        EXPECT_EQ(end["key"], row.key);
        EXPECT_EQ(end["state"], row.finalState);
        // Only ends that carry a message key must also carry text.
        if (row.key.is_string()) {
            EXPECT_FALSE(end["text"].get<std::string>().empty());
        }
    }
}

TEST_F(CliDemoTest, UpdateTellsTheChecksEachStateAndEachPercentOnceAndWhatToDoAfterwards) {
    const CliResult result =
        run({"update", "--yes", "--json"}, scenario(kScenarios / "success-xml-command.json"));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<Json> events = eventsOf(result.out);
    const Json& check = events.front();
    EXPECT_EQ(check["packaging"], "single-ROM");
    EXPECT_EQ(check["romFile"], (dataFolder() / "IJ300-2.110.dat").string());
    EXPECT_EQ(check["printer"]["model"], "IJ-300");
    EXPECT_EQ(check["currentVersion"], "2.100");
    EXPECT_EQ(check["newVersion"], "2.110");
    EXPECT_EQ(check["startHeldBack"], false);
    // Percents are grouped by the name of their progress bar; this scenario has two bars.
    std::map<std::string, std::vector<int>> percents;
    for (const Json& event : events) {
        if (event["event"] == "progress") {
            percents[event["bar"].get<std::string>()].push_back(event["percent"].get<int>());
        }
    }
    for (const auto& [bar, values] : percents) {
        SCOPED_TRACE(bar);
        ASSERT_FALSE(values.empty());
        // adjacent_find with greater_equal finds a pair that fails to rise, so end() means
        // strictly rising values, with no percent repeated.
        EXPECT_TRUE(std::ranges::adjacent_find(values, std::greater_equal<>()) == values.end())
            << "each percent once, rising";
        EXPECT_EQ(values.back(), 100);
    }
    EXPECT_EQ(percents.size(), 2U);
    // The printer took the XML command: it restarts by itself.
    EXPECT_EQ(events.back()["notice"], "Step3_Text_002");
}

TEST_F(CliDemoTest, UpdateWithoutATerminalWritesPlainLines) {
    const CliResult result = run({"update", "--yes"}, scenario(kScenarios / "success-command-blocks.json"));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // Without a terminal, there are no carriage returns redrawing a line in place.
    EXPECT_EQ(result.out.find('\r'), std::string::npos);
    const std::vector<std::string> lines = linesOf(result.out);
    for (const char* line :
         {"Version gate:    open: the update may start", "Sending: 50 %", "Sending: 100 %", "Writing: 90 %",
          "Writing: 100 %", "The firmware update has finished successfully."}) {
        EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line << " in\n" << result.out;
    }
}

TEST_F(CliDemoTest, EachUpdateThatStartedJoinsTheWindowsHistoryWhichHistoryPrints) {
    // XDG_DATA_HOME points into the test's folder, so the history starts empty and no other run
    // writes to it.
    const std::filesystem::path dataHome = folder.path() / "data-home";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome.string()));

    // history takes no scenario options.
    const CliResult empty = run({"history"}, {}, environment);
    EXPECT_EQ(empty.exitStatus, 0) << empty.err;
    EXPECT_EQ(empty.out, "No firmware update has been recorded yet.\n");

    const CliResult updated =
        run({"update", "--yes"}, scenario(kScenarios / "success-command-blocks.json"), environment);
    EXPECT_EQ(updated.exitStatus, 0) << updated.err;
    // Stopped by the check: no attempt to record.
    const CliResult noPrinter =
        run({"update", "--yes"}, scenario(kScenarios / "printer-check-no-printer.json"), environment);
    EXPECT_EQ(noPrinter.exitStatus, 3) << noPrinter.err;
    const CliResult failed =
        run({"update", "--yes", "--json"}, scenario(kScenarios / "sending-bulk-out-stall.json"), environment);
    EXPECT_EQ(failed.exitStatus, 5) << failed.err;
    // The failed update's last JSON event names the operation that failed.
    EXPECT_FALSE(eventsOf(failed.out).back()["failedOperation"].get<std::string>().empty()) << failed.out;

    // The demo's history, in the window's folder rather than one of the command line's own.
    EXPECT_TRUE(std::filesystem::exists(dataHome / kProgramName / kProgramName / "demo-history.jsonl"));
    const CliResult records = run({"history", "--json"}, {}, environment);
    ASSERT_EQ(records.exitStatus, 0) << records.err;
    const std::vector<Json> history = eventsOf(records.out);
    // Two records, the success and the stall; the no-printer run stopped at the check and left
    // none.
    ASSERT_EQ(history.size(), 2U) << records.out;
    EXPECT_EQ(history[0]["status"], 0);
    EXPECT_EQ(history[0]["failedOperation"], "");
    EXPECT_NE(history[1]["status"], 0);
    EXPECT_NE(history[1]["failedOperation"].get<std::string>().find("send"), std::string::npos) << history[1];
    EXPECT_GT(history[1]["bytesSent"].get<std::uint64_t>(), 0U);

    const CliResult table = run({"history"}, {}, environment);
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    const std::vector<std::string> lines = linesOf(table.out);
    // A header plus one line per record, with only the first record showing Success.
    ASSERT_EQ(lines.size(), 3U) << table.out;
    EXPECT_EQ(lines[0].find("Started"), 0U) << lines[0];
    EXPECT_NE(lines[1].find("0x0000 Success"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].find("0x0000 Success"), std::string::npos) << lines[2];
}

TEST_F(CliDemoTest, UsageErrorsExitWithTwoAndSayWhy) {
    const auto options = scenario(kScenarios / "success-command-blocks.json");
    const struct {
        std::vector<std::string> words;
        const char* err;
    } rows[] = {
        {{"update"}, "not updating: without --yes the update asks first, and there is no terminal to ask on"},
        {{"upgrade"}, "unknown command: upgrade"},
        {{"check", "--yes"}, "check takes no --yes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.err);
        const CliResult result = run(row.words, options);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    }
    // The demo's own option, read after the command line.
    const CliResult result = run({"check", "--clock-factor", "0"}, {});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("--clock-factor must be a number above 0"), std::string::npos) << result.err;
}

TEST_F(CliDemoTest, ARequestToEndWhileThePrinterIsChangedIsRefusedWithWhyAndHowLong) {
    std::vector<std::string> arguments{"update", "--yes", "--json"};
    // Factor 10 keeps the sending slow enough for the signal to arrive while the firmware is still
    // being sent.
    const auto options = scenario(kCliScenarios / "slow-sending.json", 10.0);
    arguments.insert(arguments.end(), options.begin(), options.end());
    QProcess process;
    process.start(QString::fromStdString(kProgram), qtArguments(arguments));
    ASSERT_TRUE(process.waitForStarted(-1));
    std::string out;
    // Collects output until the RomSending state appears, or until the stream ends.
    while (out.find("Step2Progress_RomSending") == std::string::npos && process.waitForReadyRead(-1)) {
        out += process.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(out.find("Step2Progress_RomSending"), std::string::npos) << out;
    // The demo refuses SIGTERM while the printer is being changed and carries on to the end, hence
    // exit status 0 and a final PopUp key.
    process.terminate(); // SIGTERM
    CliResult result = finish(process);
    // The output read before the signal is put back in front, so eventsOf sees the whole stream.
    result.out.insert(0, out);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(
        result.err.find(
            "SIGTERM refused: the printer's firmware is being changed (the firmware is being sent to it, "),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("The update may still take about "), std::string::npos) << result.err;
    EXPECT_EQ(eventsOf(result.out).back()["key"], "PopUp");
}

TEST_F(CliDemoTest, OnATerminalUpdateAsksFirstAndDrawsEachStagesLineInPlace) {
    std::vector<std::string> arguments{"update"};
    const auto options = scenario(kScenarios / "success-command-blocks.json");
    arguments.insert(arguments.end(), options.begin(), options.end());

    // TerminalRun gives the demo a terminal, so without --yes it asks before updating.
    TerminalRun yes(kProgram, arguments);
    ASSERT_TRUE(yes.waitFor("Update the printer's firmware now? [y/N] ")) << yes.output();
    yes.type("y\n");
    const int updated = yes.finish();
    ASSERT_TRUE(WIFEXITED(updated)) << yes.output();
    EXPECT_EQ(WEXITSTATUS(updated), 0) << yes.output();
    // On a terminal, each bar redraws its line with a carriage return and an erase to end of line;
    // a full bar is 30 hash marks at 100 %.
    EXPECT_NE(yes.output().find("\r\033[KSending  [" + std::string(30, '#') + "] 100 %\r\n"),
              std::string::npos)
        << yes.output();
    EXPECT_NE(yes.output().find("\r\033[KWriting  [" + std::string(30, '#') + "] 100 %\r\n"),
              std::string::npos);
    EXPECT_NE(yes.output().find("The firmware update has finished successfully."), std::string::npos);

    TerminalRun no(kProgram, arguments);
    ASSERT_TRUE(no.waitFor("[y/N] ")) << no.output();
    no.type("n\n");
    const int declined = no.finish();
    ASSERT_TRUE(WIFEXITED(declined)) << no.output();
    // Declining exits with 1, the same status as an up-to-date printer.
    EXPECT_EQ(WEXITSTATUS(declined), 1);
    EXPECT_NE(no.output().find("Not updated: the answer was no."), std::string::npos) << no.output();
}

TEST_F(CliDemoTest, CtrlCWhileNothingIsChangedEndsTheProgramByItsSignal) {
    std::vector<std::string> arguments{"update"};
    const auto options = scenario(kScenarios / "success-command-blocks.json");
    arguments.insert(arguments.end(), options.begin(), options.end());
    TerminalRun run(kProgram, arguments);
    ASSERT_TRUE(run.waitFor("[y/N] ")) << run.output();
    run.type("\x03"); // Ctrl+C: the terminal sends SIGINT
    const int status = run.finish();
    // Before anything is changed, the demo lets SIGINT end it, so the process ends by the signal
    // rather than by exiting.
    ASSERT_TRUE(WIFSIGNALED(status)) << run.output();
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // Ending at the question means no preparation was started.
    EXPECT_EQ(run.output().find("Preparing"), std::string::npos) << run.output();
}

} // namespace
} // namespace tov::testing
