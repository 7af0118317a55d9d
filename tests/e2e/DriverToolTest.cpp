// The driver itself: its exit status for scenarios that can't be read, runs that don't end as
// expected, and its command line.
#include "DriverRun.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tov::testing {
namespace {

// Exit statuses as the rows expect them: 0 when the run ends as the scenario expects and for
// --help, 1 when any check of the run fails, and 2 when the scenario or the command line cannot be
// used.
constexpr int kAsExpected = 0;
constexpr int kNotAsExpected = 1;
constexpr int kUnreadable = 2;

// A data folder with one file and one printer that passes the check.
constexpr const char* kData =
    R"("data": { "files": [ { "name": "IJ200-1.030.dat", "version": "1.030", "productID": "0x1101", "size": 4096 } ] },
       "printers": [ { "name": "IJ-200", "productID": "0x1101", "deviceId": { "CMD": "IJL", "VER": "1.020" } } ])";

// One command-line case: the scenario to write and the arguments to pass, together with the exit
// status, ordered stdout lines and stderr fragment that the driver must give.
struct ToolRow {
    const char* name;
    std::string scenario;               // written to "scenario.json" in the test's folder; empty: no file
    std::vector<std::string> arguments; // "@" stands for the scenario file
    int status;
    std::vector<std::string> out; // lines, in order
    std::string err;              // a part of what it prints on stderr
};

// Rows that need a printer and a data file splice data inside their own braces, so kData holds
// object members only, with no outer braces and no trailing comma; for example, UnknownTopLevelKey
// becomes { kData, "stpes": [] }.
std::vector<ToolRow> toolRows() {
    // A std::string, so that it can be joined to string literals with +.
    const std::string data = kData;
    return {
        {"MissingFile", "", {"--scenario", "@"}, kUnreadable, {}, "cannot open"},
        {"BrokenJson",
         "{ \"steps\": [ \"next\", ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "line 1, column 22"},
        {"UnknownTopLevelKey",
         "{ " + data + ", \"stpes\": [] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "unknown key \"stpes\" in the scenario"},
        {"UnknownPress",
         "{ \"steps\": [ \"start\" ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "must be one of"},
        {"AnswerWithoutCancel",
         "{ \"steps\": [ { \"press\": \"next\", \"answer\": \"Button_OK\" } ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "\"answer\" belongs to a step that presses \"cancel\""},
        {"TwoActionsInOneStep",
         "{ " + data + ", \"steps\": [ { \"press\": \"next\", \"unplug\": \"IJ-200\" } ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "exactly one of"},
        {"UnplugOfAPrinterNotPluggedIn",
         "{ " + data + ", \"steps\": [ { \"unplug\": \"IJ-200\" }, { \"unplug\": \"IJ-200\" } ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "not plugged in at this step"},
        {"UnknownPrinterName",
         "{ " + data + ", \"steps\": [ { \"plug\": \"IJ-300\" } ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "no printer of the printers section is named \"IJ-300\""},
        {"PrinterExpectationsMissOne",
         "{ " + data + ", \"expect\": { \"printers\": [] } }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "one entry for each of the 1 printers"},
        {"BadWriteFile",
         "{ " + data +
             ", \"steps\": [ { \"writeFile\": { \"name\": \"../x.dat\", \"version\": \"1\", "
             "\"productID\": 1, \"size\": 1 } } ] }",
         {"--scenario", "@"},
         kUnreadable,
         {},
         "relative path inside the data folder"},
        {"NoScenarioOption", "", {}, kUnreadable, {}, "--scenario FILE is required"},
        {"BadClockFactor",
         "{}",
         {"--scenario", "@", "--clock-factor", "0"},
         kUnreadable,
         {},
         "--clock-factor"},
        {"Help",
         "",
         {"--help"},
         kAsExpected,
         {"Usage: wizard-driver --scenario FILE [--clock-factor N] [--printer-record FILE] [--log]"},
         ""},

        {"ExpectationFails",
         "{ " + data +
             ", \"steps\": [ \"next\" ], \"expect\": { \"step\": 1, \"lastAlert\": \"Error_003\" } }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"step 2", "end idle", "check step 1: FAILED, was 2", "check last alert Error_003: FAILED, was none",
          "result fail"},
         ""},
        {"PrinterExpectationFails",
         "{ " + data +
             ", \"steps\": [ \"next\" ], \"expect\": { \"printers\": [ { \"received\": [ \"xml\" ] } ] } }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"printer \"IJ-200\" received nothing", "check printer \"IJ-200\" received xml: FAILED, was nothing",
          "result fail"},
         ""},
        {"StepsLeftAfterTheProgramEnded",
         "{ " + data + ", \"steps\": [ \"close\", \"next\" ] }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"press close", "quit granted", "end terminated", "check all steps run: FAILED, 1 of 2 not run",
          "result fail"},
         ""},
        {"StepWhoseMomentNeverComes",
         "{ " + data + ", \"steps\": [ { \"at\": { \"step\": 3 }, \"press\": \"next\" } ] }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"end stuck, step 1 never came", "check run ended: FAILED, it ended stuck", "result fail"},
         ""},
        {"TimeLimit",
         "{ " + data +
             ", \"timeLimit\": 20, \"steps\": [ { \"at\": { \"step\": 1 }, \"wait\": 600, \"press\": "
             "\"next\" } ] }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"end time-limit 20 s", "check run ended: FAILED, it ended time-limit", "result fail"},
         ""},
        // The mode shift waits for a printer that stays busy: the run still ends, at the time limit.
        {"TimeLimitWhileTheUpdateWaits",
         "{ \"data\": { \"files\": [ { \"name\": \"a.dat\", \"version\": \"1.030\", \"productID\": "
         "\"0x1101\", "
         "\"size\": 4096 } ] }, \"printers\": [ { \"name\": \"IJ-200\", \"productID\": \"0x1101\", "
         "\"deviceId\": "
         "{ \"VER\": \"1.020\" }, \"update\": { \"faults\": [ { \"kind\": \"busy\" } ] } } ], \"timeLimit\": "
         "50, "
         "\"steps\": [ \"next\", \"next\" ] }",
         {"--scenario", "@"},
         kNotAsExpected,
         {"state Step2Progress_Preparation", "end time-limit 50 s", "printer \"IJ-200\" state busy",
          "check run ended: FAILED, it ended time-limit", "result fail"},
         ""},
        {"WaitThenPress",
         "{ " + data +
             ", \"steps\": [ { \"at\": { \"step\": 1 }, \"wait\": 30, \"press\": \"next\" } ], "
             "\"expect\": { \"step\": 2 } }",
         {"--scenario", "@"},
         kAsExpected,
         {"press next Button_Next", "step 2", "end idle", "result pass"},
         ""},
    };
}

// Names the row in test listings.
void PrintTo(const ToolRow& row, std::ostream* out) {
    *out << row.name;
}

// No shared state: each parameter gets a fresh fixture, and the test body builds everything it
// needs.
class DriverTool : public ::testing::TestWithParam<ToolRow> {};

TEST_P(DriverTool, ExitsWithItsStatus) {
    // GetParam gives a reference to the row stored by the suite, which stays valid through the
    // whole test.
    const ToolRow& row = GetParam();
    // Each row has its own folder, so a scenario.json written for one row is never seen by
    // another.
    const TempFolder folder;
    const std::filesystem::path scenario = folder.path() / "scenario.json";
    // An empty scenario writes no file, yet "@" still becomes this path; MissingFile relies on
    // that to get "cannot open".
    if (!row.scenario.empty()) {
        writeFile(scenario, Bytes(row.scenario.begin(), row.scenario.end()));
    }
    // This is a copy, since the row is const and the "@" entries are replaced in place.
    std::vector<std::string> arguments = row.arguments;
    for (std::string& argument : arguments) {
        if (argument == "@") {
            argument = scenario.string();
        }
    }
    // The same folder holds both the scenario and the driver's output files.
    const ProcessRun run = runDriver(arguments, folder.path());
    // On a wrong status both streams are printed to show why.
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    // Rows that expect no stdout lines pass this check whatever the driver printed.
    expectLinesInOrder(run.out, row.out);
    // An empty err is found at position 0, so rows with no stderr fragment accept any stderr.
    EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
}

// Test names come from the row's name field; gtest needs them unique and made only of letters,
// digits and underscores, which each name in toolRows is.
std::string rowName(const ::testing::TestParamInfo<ToolRow>& row) {
    return row.param.name;
}

// ValuesIn copies the rows when the suite is instantiated, so toolRows runs once for all the
// tests.
INSTANTIATE_TEST_SUITE_P(Rows, DriverTool, ::testing::ValuesIn(toolRows()), rowName);

} // namespace
} // namespace tov::testing
