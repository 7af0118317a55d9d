// The fleet playbook run by Ansible against this machine (connection local) with the command
// line's demo in place of the installed command: it records each machine's result by the
// command's exit status and fails the machines whose update failed.
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tov::testing {
namespace {

// The three paths come from build definitions. An empty playbook command means the build found no
// ansible-playbook, and SetUp then skips each test.
const QString kAnsiblePlaybook = QStringLiteral(TOV_ANSIBLE_PLAYBOOK);
const QString kPlaybook = QStringLiteral(TOV_SOURCE_DIR "/packaging/ansible/update-printers.yml");
const std::filesystem::path kScenarios = TOV_SCENARIO_DIR;

// Collects one playbook run: the process's exit code, its merged output for failure messages, and
// the JSON file the playbook wrote for the host.
struct PlaybookRun {
    // Stays -1 when the process did not exit normally.
    int exitStatus = -1;
    std::string output;
    nlohmann::json result; // what the playbook kept for this machine
};

class FleetPlaybookTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kAnsiblePlaybook.isEmpty()) {
            GTEST_SKIP() << "ansible-playbook is not installed (scripts/setup-deps installs it)";
        }
    }

    void startAnsible(QProcess& process, const QStringList& arguments) const {
        // Ansible's local and remote scratch folders go inside the test's temporary folder. Colour
        // is turned off so the output holds plain text for the searches on "failed=0" and
        // "failed=1".
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString scratch = QString::fromStdString((folder.path() / "ansible").string());
        environment.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), scratch);
        environment.insert(QStringLiteral("ANSIBLE_REMOTE_TEMP"), scratch);
        environment.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        // Merged channels let readAll return the error output and the normal output together.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kAnsiblePlaybook, arguments);
    }

    // The playbook on this machine, its firmware folder made from the scenario's data files and
    // the scenario's printer on the demo's bus.
    [[nodiscard]] PlaybookRun play(const char* scenarioName) const {
        const std::filesystem::path scenario = kScenarios / scenarioName;
        const ScenarioReadResult read = readScenarioFile(scenario);
        // EXPECT is used rather than ASSERT, since gtest's ASSERT macros return from the function
        // and so need one returning void. A bad scenario therefore still leads to a run, and its
        // failure shows in the output.
        EXPECT_TRUE(read.plan) << read.error.text();
        const std::filesystem::path firmware = folder.path() / "firmware";
        std::string error;
        EXPECT_TRUE(read.plan && makeScenarioDataFolder(*read.plan, firmware, error)) << error;
        const std::filesystem::path results = folder.path() / "results";
        // The playbook runs the demo in place of the installed command, with the scenario that
        // drives the demo's printer.
        const std::string command =
            std::string(CLI_DEMO_PATH) + " --clock-factor 1000 --scenario " + scenario.string();
        // The trailing comma makes Ansible read "localhost," as an inline host list instead of an
        // inventory file. -c local runs the tasks without SSH, and tasks tagged install are
        // skipped.
        QStringList arguments{QStringLiteral("-i"),
                              QStringLiteral("localhost,"),
                              QStringLiteral("-c"),
                              QStringLiteral("local"),
                              kPlaybook,
                              QStringLiteral("--skip-tags"),
                              QStringLiteral("install")};
        // Each extra variable goes in its own -e. The command is wrapped in single quotes so its
        // spaces stay inside one value. The firmware, Data and results folders all lie in the
        // test's temporary folder.
        for (const std::string& variable : std::vector<std::string>{
                 "printer_hosts=localhost", "updater_become=false",
                 "ansible_python_interpreter=/usr/bin/python3", "updater_command='" + command + "'",
                 "updater_data=" + firmware.string(), "updater_data_dir=" + (folder.path() / "Data").string(),
                 "updater_results=" + results.string()}) {
            arguments << QStringLiteral("-e") << QString::fromStdString(variable);
        }
        QProcess process;
        startAnsible(process, arguments);
        // -1 waits with no timeout.
        process.waitForFinished(-1);
        PlaybookRun run;
        run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAll().toStdString();
        // The results file is named after the inventory host.
        std::ifstream file(results / "localhost.json");
        std::stringstream text;
        text << file.rdbuf();
        // With exceptions turned off, a missing or malformed file yields a discarded value instead
        // of throwing.
        run.result = nlohmann::json::parse(text.str(), nullptr, false);
        return run;
    }

    // The fixture is built anew for each test, so each test has its own TempFolder object.
    TempFolder folder;
};

// A syntax check parses the playbook without running any task, so it needs no scenario.
TEST_F(FleetPlaybookTest, PassesAnsiblesSyntaxCheck) {
    QProcess process;
    startAnsible(process, {QStringLiteral("--syntax-check"), QStringLiteral("-i"),
                           QStringLiteral("localhost,"), kPlaybook});
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

TEST_F(FleetPlaybookTest, CopiesTheFirmwareUpdatesAndRecordsTheMachineAsUpdated) {
    // Ansible's recap "failed=0" and the playbook's own record must agree. The record keeps the
    // exit status as text.
    const PlaybookRun run = play("success-command-blocks.json");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("failed=0"), std::string::npos) << run.output;
    EXPECT_EQ(run.result["result"], "updated") << run.output;
    EXPECT_EQ(run.result["exitStatus"], "0");
    EXPECT_EQ(run.result["check"]["newVersion"], "1.030");
    EXPECT_EQ(run.result["end"]["key"], "PopUp");
    // The data file for the new version lands in the folder given as updater_data_dir.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Data" / "IJ200-1.030.dat"));
}

TEST_F(FleetPlaybookTest, RecordsAFailureWhileThePrinterWasChangedAndFailsTheMachine) {
    // The command's exit status 5 is recorded as failed-printer-needs-attention, and the host
    // counts as failed, so ansible-playbook itself exits non-zero.
    const PlaybookRun run = play("sending-bulk-out-stall.json");
    EXPECT_NE(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("failed=1"), std::string::npos) << run.output;
    EXPECT_EQ(run.result["result"], "failed-printer-needs-attention") << run.output;
    EXPECT_EQ(run.result["exitStatus"], "5");
    EXPECT_EQ(run.result["end"]["key"], "Error_008");
}

TEST_F(FleetPlaybookTest, AMachineWithoutAPrinterIsNoFailure) {
    // A host without a printer is recorded as no-printer, yet the playbook still exits 0.
    const PlaybookRun run = play("printer-check-no-printer.json");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.result["result"], "no-printer") << run.output;
}

} // namespace
} // namespace tov::testing
