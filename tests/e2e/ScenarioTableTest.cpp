// The scenario files of scenarios/, each run through the built wizard-driver: its exit status
// and the transcript lines that must appear in order (what the user saw and what reached the
// printers).
#include "DriverRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tov::testing {
namespace {

struct ScenarioRow {
    const char* scenario; // below scenarios/
    int status;
    std::vector<std::string> lines;
};

const std::vector<ScenarioRow>& scenarioRows() {
    static const std::vector<ScenarioRow> rows{
        // --- Start-up.
        {"start-up/no-rom-data.json",
         0,
         {"step 1", "alert Error_007 type=2 style=warning button=Button_OK", "plug \"IJ-200\"",
          "answer Button_OK", "quit granted", "end terminated", "printer \"IJ-200\" received nothing",
          "result pass"}},
        {"start-up/invalid-rom-data.json",
         0,
         {"alert Error_007 type=2 style=warning button=Button_OK", "quit granted", "end terminated",
          "result pass"}},
        {"start-up/unsupported-system.json",
         0,
         {"alert Error_001 type=2 style=warning button=Button_OK", "quit granted", "end terminated",
          "result pass"}},
        {"start-up/system-version-unknown.json",
         0,
         {"alert Error_001 type=2 style=warning button=Button_OK", "quit granted", "result pass"}},
        {"start-up/both-alerts.json",
         0,
         {"alert Error_007 type=2 style=warning button=Button_OK", "answer Button_OK", "quit granted",
          "alert Error_001 type=2 style=warning button=Button_OK", "end terminated", "result pass"}},

        // --- The printer check.
        {"printer-check/no-printer.json",
         0,
         {"press next Button_Next", "alert Error_003 type=1 style=warning button=Button_OK",
          "answer Button_OK", "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK", "answer Button_OK", "end idle",
          "result pass"}},
        {"printer-check/two-printers.json",
         0,
         {"press next Button_Next", "alert Error_004 type=1 style=warning button=Button_OK", "end idle",
          "printer \"IJ-200 left\" received nothing", "printer \"IJ-200 right\" received nothing",
          "result pass"}},
        {"printer-check/refused-rom-modes.json",
         0,
         {"plug \"STA 20\"",
          "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"STA 90\"",
          "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"STA A0\"",
          "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"STA C0\"",
          "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"STA 00\"",
          "press next Button_Next",
          "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"ready\"",
          "press next Button_Next",
          "step 2",
          "state Step2Progress_Default",
          "buttons Button_Start=on Button_Back=on Button_Cancel=on",
          "end idle",
          "result pass"}},
        {"printer-check/accepted-rom-modes.json",
         0,
         {"plug \"busy\"", "press next Button_Next", "step 2",
          "page printer=\"IJ-200 busy\" current=\"1.020\" new=\"1.030\"", "press back Button_Back", "step 1",
          "buttons Button_Next=on Button_Back=off Button_Cancel=on", "plug \"flush\"",
          "press next Button_Next", "step 2", "page printer=\"IJ-200 flush\" current=\"---\" new=\"1.030\"",
          "end idle", "printer \"flush\" state flush", "result pass"}},
        {"printer-check/device-id-unreadable.json",
         0,
         {"press next Button_Next", "alert Error_003 type=1 style=warning button=Button_OK", "end idle",
          "result pass"}},
        {"printer-check/held-by-other-client.json",
         0,
         {"press next Button_Next", "alert Error_003 type=1 style=warning button=Button_OK",
          "plug \"held once\"", "press next Button_Next", "step 2", "end idle", "result pass"}},
        {"printer-check/multi-rom-no-match.json",
         0,
         {"press next Button_Next", "alert Error_007 type=2 style=warning button=Button_OK",
          "answer Button_OK", "quit granted", "end terminated", "printer \"IJ-200\" received nothing",
          "result pass"}},
        {"printer-check/multi-rom-match.json",
         0,
         {"press next Button_Next", "step 2", "page printer=\"IJ-200\" current=\"1.020b\" new=\"1.040B\"",
          "end idle", "result pass"}},

        // --- Buttons and quit requests around step 1 and the idle step 2.
        {"buttons/cancel-confirmation.json",
         0,
         {"press cancel Button_Cancel",
          "alert Error_010 type=0 style=warning button=Button_OK second=Button_Cancel",
          "answer Button_Cancel", "press next Button_Next", "step 2", "press cancel Button_Cancel",
          "answer Button_Cancel", "press back Button_Back", "step 1", "press next Button_Next", "step 2",
          "press cancel Button_Cancel", "answer Button_OK", "quit granted", "end terminated", "result pass"}},
        {"buttons/quit-on-step-1.json",
         0,
         {"step 1", "press close", "quit granted", "end terminated", "result pass"}},
        {"buttons/quit-on-step-2-idle.json",
         0,
         {"step 2", "state Step2Progress_Default", "press quit", "quit granted", "end terminated",
          "printer \"IJ-200\" received nothing", "result pass"}},
        {"buttons/version-gate.json",
         0,
         {"step 2", "page printer=\"IJ-200\" current=\"1.03\" new=\"1.030\"",
          "buttons Button_Start=off Button_Back=on Button_Cancel=on", "press next Button_Start (disabled)",
          "end idle", "printer \"IJ-200\" received nothing", "result pass"}},
    };
    return rows;
}

// Names the row in test listings.
void PrintTo(const ScenarioRow& row, std::ostream* out) {
    *out << row.scenario;
}

class ScenarioTable : public ::testing::TestWithParam<ScenarioRow> {};

TEST_P(ScenarioTable, RunsAsExpected) {
    const ScenarioRow& row = GetParam();
    const TempFolder scratch;
    const ProcessRun run =
        runDriver({"--scenario", std::string(TOV_SCENARIO_DIR) + "/" + row.scenario}, scratch.path());
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    expectLinesInOrder(run.out, row.lines);
}

std::string rowName(const ::testing::TestParamInfo<ScenarioRow>& row) {
    std::string name = row.param.scenario;
    name = name.substr(0, name.rfind(".json"));
    for (char& character : name) {
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
            character = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTable, ::testing::ValuesIn(scenarioRows()), rowName);

} // namespace
} // namespace tov::testing
