// The scenario files of scenarios/, each run through the built wizard-driver: its exit status
// and the transcript lines that must appear in order (what the user saw and what reached the
// printers).
#include "DriverRun.h"
#include "support/TempFolder.h"

#include <cctype>
#include <gtest/gtest.h>

namespace tov::testing {
namespace {

// One scenario of the table: the file to run, the exit status wanted, and the transcript lines
// that must appear in this order, each matched whole, so a line listed here must be printed
// exactly as written.
struct ScenarioRow {
    const char* scenario; // below scenarios/
    // Every row here uses 0: each scenario's own expectations hold, even where its update fails,
    // and a run whose checks fail gives another status.
    int status;
    // Lines between these in the transcript are skipped, so a row names only the lines that matter
    // to it.
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// first is taken by value and returned, so a chain such as started() + Lines{...} + printer(...)
// moves one growing list along instead of copying it at each +; second is only read.
Lines operator+(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// All three step-2 buttons off: the line after the preparation state once Start is pressed, and
// after the interruption state when a transfer or write fails.
const std::string kAllOff = "buttons Button_Start=off Button_Back=off Button_Cancel=off";
// Start, Back and Cancel all on, which is step 2 idle again, as after a failed mode shift;
// mode-shift-version-identifier-changed expects a different line, with Start off.
const std::string kStep2Idle = "buttons Button_Start=on Button_Back=on Button_Cancel=on";

// The three lines the driver reports for one printer after the run, in this order: what it
// received, how much ROM data it holds compared with the file, and its state. For example,
// printer("IJ-200", "nothing", "0 bytes of 4096", "normal") gives three lines that each begin with
// printer "IJ-200".
Lines printer(const std::string& name, const std::string& received, const std::string& romData,
              const std::string& state) {
    // The name is quoted, so a name with spaces such as "IJ-200 second" still reads as one name in
    // the line.
    const std::string prefix = "printer \"" + name + "\" ";
    // Rows pass the received and rom-data texts exactly as the driver prints them, such as
    // "block1, block2" or "1048576 bytes of 1048576, same as the file", because each line is
    // matched whole.
    return {prefix + "received " + received, prefix + "rom-data " + romData, prefix + "state " + state};
}

// Next pressed on step 1, and the printer check failed: a notice, and the wizard stays.
Lines checkFailed(const std::string& alert) {
    // The alert is answered with its only button and no step line follows, so the helper can be
    // repeated for each failed try, as printer-check-no-printer does twice and
    // printer-check-refused-rom-modes does five times.
    return {"press next Button_Next", "alert " + alert + " type=1 style=warning button=Button_OK",
            "answer Button_OK"};
}

// Start pressed on step 2, and the mode shift under way.
Lines started() {
    // These three lines open every row that starts an update; succeeded and shiftFailed include
    // them, while writingFailed and sendingFailed do not, so their callers put started() in front.
    return {"press next Button_Start", "state Step2Progress_Preparation", kAllOff};
}

// A mode shift that failed: the page is idle again, the alert is a notice.
Lines shiftFailed(const std::string& alert) {
    // Example: shiftFailed("Error_003") gives eight lines, the three of started() followed by the
    // Default state, kStep2Idle, the alert with button OK, its answer and end idle. The button
    // here is OK but Button_OK in checkFailed, and lines must match whole, so the two helpers
    // cannot stand in for each other.
    return started() + Lines{"state Step2Progress_Default", kStep2Idle,
                             "alert " + alert + " type=1 style=warning button=OK", "answer OK", "end idle"};
}

// A transfer that failed: every button stays off, and the fatal alert's OK ends the program.
Lines sendingFailed(const std::string& alert, const std::string& bars = {}) {
    // Opens at the interruption state; callers whose transfer had begun put state
    // Step2Progress_RomSending before it.
    Lines lines{"state Step2Progress_RomSendingInterruption"};
    // The default empty bars adds no line; sending-bulk-out-stall passes "bars send=50 write=0",
    // which pins where sending stopped, at 131072 of 262144 bytes.
    if (!bars.empty()) {
        lines.push_back(bars);
    }
    // After the critical alert's OK the driver grants the quit and the run ends terminated,
    // whereas a failed shift ends idle.
    return lines + Lines{kAllOff, "alert " + alert + " type=2 style=critical button=OK", "answer OK",
                         "quit granted", "end terminated"};
}

// The bars line shows sending done and writing at 0 before the writing interruption; answering the
// critical alert then ends the program as it does after a failed transfer.
Lines writingFailed() {
    return {"state Step2Progress_RomSending",
            "state Step2Progress_RomWriting",
            "bars send=100 write=0",
            "state Step2Progress_RomWritingInterruption",
            kAllOff,
            "alert Error_009 type=2 style=critical button=OK",
            "answer OK",
            "quit granted",
            "end terminated"};
}

// started() followed by the whole success path: sending, writing, step 3, both bars at 100, the
// completion text, the step-3 buttons and the informational pop-up answered. Rows pass the
// completion text they expect, Step3_Text_001 or Step3_Text_002, and add whatever follows, such as
// a closing press.
Lines succeeded(const std::string& completion) {
    return started() + Lines{"state Step2Progress_RomSending",
                             "state Step2Progress_RomWriting",
                             "bars send=100 write=0",
                             "step 3",
                             "state Step2Progress_RomSuccess",
                             "bars send=100 write=100",
                             "completion " + completion,
                             "buttons Button_End=on Button_Back=off Button_Cancel=off",
                             "alert PopUp type=1 style=informational button=OK",
                             "answer OK"};
}

// A function-local static built on the first call, so the rows are made once and the returned
// reference stays valid; each row is joined from helper lists with +, so most rows read as a chain
// of phases.
const std::vector<ScenarioRow>& scenarioRows() {
    // Every row ends with "result pass" and status 0, even where the update fails. A press
    // followed by "(disabled)" is a press on a button that was off at the time.
    static const std::vector<ScenarioRow> rows{
        // --- Successful updates.
        {"success-command-blocks.json", 0,
         Lines{"page printer=\"IJ-200\" current=\"1.020\" new=\"1.030\""} + succeeded("Step3_Text_001") +
             Lines{"press next Button_End", "quit granted", "end terminated"} +
             printer("IJ-200", "block1, block2", "1048576 bytes of 1048576, same as the file", "finished") +
             Lines{"result pass"}},
        {"success-xml-command.json", 0,
         succeeded("Step3_Text_002") + Lines{"end terminated"} +
             printer("IJ-300", "xml", "4194304 bytes of 4194304, same as the file", "finished") +
             Lines{"result pass"}},
        {"already-in-flush-mode.json", 0,
         Lines{"page printer=\"IJ-200\" current=\"---\" new=\"1.030\""} + succeeded("Step3_Text_002") +
             Lines{"end terminated"} +
             printer("IJ-200 in flush mode", "nothing", "524288 bytes of 524288, same as the file",
                     "finished") +
             Lines{"result pass"}},
        {"update-mode-2-product-ids.json", 0,
         succeeded("Step3_Text_001") + Lines{"end terminated"} +
             printer("IJ-510", "block1, block2", "1048576 bytes of 1048576, same as the file", "finished") +
             Lines{"printer \"IJ-510\" product-id 0x10D6", "result pass"}},
        {"mode-shift-multi-rom-update.json", 0,
         Lines{"page printer=\"IJ-200\" current=\"1.020b\" new=\"1.040B\""} + succeeded("Step3_Text_001") +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "finished") +
             Lines{"result pass"}},
        {"mode-shift-busy-then-ready.json", 0,
         succeeded("Step3_Text_001") +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "finished") +
             Lines{"result pass"}},
        {"writing-slow-printer.json", 0,
         succeeded("Step3_Text_001") + Lines{"press close", "quit granted", "end terminated"} +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "finished") +
             Lines{"result pass"}},

        // --- The mode shift fails: the page is idle again.
        {"mode-shift-printer-gone-at-start.json", 0,
         Lines{"unplug \"IJ-200\""} + shiftFailed("Error_003") +
             printer("IJ-200", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-second-printer-at-start.json", 0,
         Lines{"plug \"IJ-200 second\""} + shiftFailed("Error_004") +
             printer("IJ-200", "nothing", "0 bytes of 262144", "normal") +
             printer("IJ-200 second", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-held-at-start.json", 0,
         Lines{"plug \"IJ-200 held\""} + shiftFailed("Error_003") +
             printer("IJ-200 held", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-device-id-unreadable-at-start.json", 0,
         Lines{"plug \"IJ-200 mute\""} + shiftFailed("Error_006") +
             printer("IJ-200 mute", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-refused-mode-at-start.json", 0,
         Lines{"plug \"IJ-200 refusing\""} + shiftFailed("Error_006") +
             printer("IJ-200 refusing", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-version-identifier-changed.json", 0,
         Lines{"plug \"IJ-200 B\""} + started() +
             // The shift read the new printer's identifier: the version gate now keeps Start off.
             Lines{"state Step2Progress_Default", "buttons Button_Start=off Button_Back=on Button_Cancel=on",
                   "alert Error_006 type=1 style=warning button=OK", "answer OK", "end idle"} +
             printer("IJ-200 B", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
        {"mode-shift-command-fails.json", 0,
         started() +
             Lines{"state Step2Progress_Default", kStep2Idle,
                   "alert Error_012 type=1 style=warning button=OK", "answer OK"} +
             shiftFailed("Error_012") + printer("IJ-200", "nothing", "0 bytes of 262144", "normal") +
             Lines{"result pass"}},
        {"mode-shift-never-flush-mode.json", 0,
         shiftFailed("Error_006") + printer("IJ-200", "block1, block2", "0 bytes of 262144", "normal") +
             Lines{"result pass"}},
        {"mode-shift-busy-then-held.json", 0,
         started() +
             Lines{"hold \"IJ-200\"", "state Step2Progress_Default", kStep2Idle,
                   "alert Error_003 type=1 style=warning button=OK", "answer OK", "end idle"} +
             printer("IJ-200", "nothing", "0 bytes of 262144", "busy") + Lines{"result pass"}},

        // --- Sending fails: the transfer is interrupted for good.
        {"unplugged-during-sending.json", 0,
         started() + Lines{"state Step2Progress_RomSending"} + sendingFailed("Error_008") +
             printer("IJ-200", "block1, block2", "409600 bytes of 1048576, same as the file", "unplugged") +
             Lines{"result pass"}},
        {"sending-bulk-out-stall.json", 0,
         started() + Lines{"state Step2Progress_RomSending"} +
             sendingFailed("Error_008", "bars send=50 write=0") +
             printer("IJ-200", "block1, block2", "131072 bytes of 262144, same as the file", "flush") +
             Lines{"result pass"}},
        {"sending-status-unreadable.json", 0,
         started() + Lines{"state Step2Progress_RomSending"} + sendingFailed("Error_008") +
             Lines{"check printer \"IJ-200\" rom-data part: ok", "result pass"}},
        {"sending-rom-mode-5.json", 0,
         started() + Lines{"state Step2Progress_RomSending"} + sendingFailed("Error_008") +
             Lines{"check printer \"IJ-200\" rom-data part: ok", "result pass"}},
        {"sending-rom-mode-6.json", 0,
         started() + writingFailed() +
             Lines{"printer \"IJ-200\" rom-data 1048576 bytes of 1048576, same as the file", "result pass"}},
        {"sending-product-id-changed.json", 0,
         Lines{"write-file \"IJ200-1.030.dat\" rom-data 262144 bytes"} + started() +
             sendingFailed("Error_006") + printer("IJ-200", "block1, block2", "0 bytes of 262144", "flush") +
             Lines{"result pass"}},
        {"sending-file-cut.json", 0,
         Lines{"page printer=\"IJ-200\" current=\"---\" new=\"1.030\"",
               "write-file \"IJ200-1.030.dat\" rom-data 262144 bytes"} +
             started() + Lines{"state Step2Progress_RomSending"} + sendingFailed("Error_006") +
             printer("IJ-200", "nothing", "0 bytes of 262044", "flush") + Lines{"result pass"}},

        // --- Writing fails.
        {"write-failure-mode-5.json", 0,
         started() + writingFailed() +
             printer("IJ-300", "xml", "1048576 bytes of 1048576, same as the file", "failed") +
             Lines{"result pass"}},
        {"writing-rom-mode-6.json", 0,
         started() + writingFailed() +
             printer("IJ-200", "xml", "262144 bytes of 262144, same as the file", "failed") +
             Lines{"result pass"}},
        {"writing-status-unreadable.json", 0,
         started() + writingFailed() +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "writing") +
             Lines{"result pass"}},

        // --- Quit requests while the printer is changed, and after.
        {"quit-refused-while-updating.json", 0,
         started() +
             Lines{"press quit",
                   "beep",
                   "quit refused",
                   "press close",
                   "beep",
                   "quit refused",
                   "state Step2Progress_RomSending",
                   "press close",
                   "beep",
                   "quit refused",
                   "press quit",
                   "beep",
                   "quit refused",
                   "state Step2Progress_RomWriting",
                   "press quit",
                   "beep",
                   "quit refused",
                   "press close",
                   "beep",
                   "quit refused",
                   "step 3",
                   "answer OK",
                   "press close",
                   "quit granted",
                   "end terminated"} +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "finished") +
             Lines{"result pass"}},
        {"quit-granted-after-interruption.json", 0,
         started() + Lines{"state Step2Progress_RomSending", "press quit", "beep", "quit refused"} +
             sendingFailed("Error_008") +
             printer("IJ-200", "block1, block2", "65536 bytes of 262144, same as the file", "unplugged") +
             Lines{"result pass"}},

        // --- Start-up.
        {"start-up-no-rom-data.json", 0,
         Lines{"step 1", "alert Error_007 type=2 style=warning button=Button_OK", "plug \"IJ-200\"",
               "answer Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes, no file to compare", "normal") + Lines{"result pass"}},
        {"start-up-invalid-rom-data.json", 0,
         Lines{"alert Error_007 type=2 style=warning button=Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes, no file to compare", "normal") + Lines{"result pass"}},
        {"start-up-unsupported-system.json", 0,
         Lines{"alert Error_001 type=2 style=warning button=Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"start-up-system-version-unknown.json", 0,
         Lines{"alert Error_001 type=2 style=warning button=Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"start-up-both-alerts.json", 0,
         Lines{"alert Error_007 type=2 style=warning button=Button_OK", "answer Button_OK", "quit granted",
               "alert Error_001 type=2 style=warning button=Button_OK", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes, no file to compare", "normal") + Lines{"result pass"}},

        // --- The printer check.
        {"printer-check-no-printer.json", 0,
         checkFailed("Error_003") + checkFailed("Error_003") + Lines{"end idle", "result pass"}},
        {"printer-check-two-printers.json", 0,
         checkFailed("Error_004") + Lines{"end idle"} +
             printer("IJ-200 left", "nothing", "0 bytes of 4096", "normal") +
             printer("IJ-200 right", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"printer-check-refused-rom-modes.json", 0,
         Lines{"plug \"STA 20\""} + checkFailed("Error_003") + Lines{"plug \"STA 90\""} +
             checkFailed("Error_003") + Lines{"plug \"STA A0\""} + checkFailed("Error_003") +
             Lines{"plug \"STA C0\""} + checkFailed("Error_003") + Lines{"plug \"STA 00\""} +
             checkFailed("Error_003") +
             Lines{"plug \"ready\"", "press next Button_Next", "step 2", "state Step2Progress_Default",
                   kStep2Idle, "end idle"} +
             printer("STA 20", "nothing", "0 bytes of 4096", "normal") +
             printer("ready", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"printer-check-accepted-rom-modes.json", 0,
         Lines{"plug \"busy\"", "press next Button_Next", "step 2",
               "page printer=\"IJ-200 busy\" current=\"1.020\" new=\"1.030\"", "press back Button_Back",
               "step 1", "buttons Button_Next=on Button_Back=off Button_Cancel=on", "plug \"flush\"",
               "press next Button_Next", "step 2",
               "page printer=\"IJ-200 flush\" current=\"---\" new=\"1.030\"", "end idle"} +
             printer("busy", "nothing", "0 bytes of 4096", "busy") +
             printer("flush", "nothing", "0 bytes of 4096", "flush") + Lines{"result pass"}},
        {"printer-check-device-id-unreadable.json", 0,
         checkFailed("Error_003") + Lines{"end idle"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"printer-check-held-by-other-client.json", 0,
         checkFailed("Error_003") +
             Lines{"plug \"held once\"", "press next Button_Next", "step 2", "end idle"} +
             printer("held", "nothing", "0 bytes of 4096", "normal") +
             printer("held once", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"printer-check-multi-rom-no-match.json", 0,
         Lines{"press next Button_Next", "alert Error_007 type=2 style=warning button=Button_OK",
               "answer Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"printer-check-multi-rom-match.json", 0,
         Lines{"press next Button_Next", "step 2",
               "page printer=\"IJ-200\" current=\"1.020b\" new=\"1.040B\"", "end idle"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},

        // --- Buttons and quit requests around step 1 and the idle step 2.
        {"buttons-cancel-confirmation.json", 0,
         Lines{"press cancel Button_Cancel",
               "alert Error_010 type=0 style=warning button=Button_OK second=Button_Cancel",
               "answer Button_Cancel", "press next Button_Next", "step 2", "press cancel Button_Cancel",
               "answer Button_Cancel", "press back Button_Back", "step 1", "press next Button_Next", "step 2",
               "press cancel Button_Cancel", "answer Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"buttons-quit-on-step-1.json", 0,
         Lines{"step 1", "press close", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"buttons-quit-on-step-2-idle.json", 0,
         Lines{"step 2", "state Step2Progress_Default", "press quit", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"buttons-version-gate.json", 0,
         Lines{"step 2", "page printer=\"IJ-200\" current=\"1.03\" new=\"1.030\"",
               "buttons Button_Start=off Button_Back=on Button_Cancel=on",
               "press next Button_Start (disabled)", "end idle"} +
             printer("IJ-200", "nothing", "0 bytes of 4096", "normal") + Lines{"result pass"}},
        {"buttons-disabled-while-updating.json", 0,
         started() +
             Lines{"press back Button_Back (disabled)", "press cancel Button_Cancel (disabled)",
                   "state Step2Progress_RomSending", "press next Button_Start (disabled)",
                   "press back Button_Back (disabled)", "state Step2Progress_RomWriting",
                   "press cancel Button_Cancel (disabled)", "press next Button_Start (disabled)", "step 3",
                   "buttons Button_End=on Button_Back=off Button_Cancel=off", "answer OK",
                   "press back Button_Back (disabled)", "press cancel Button_Cancel (disabled)",
                   "press next Button_End", "quit granted", "end terminated"} +
             printer("IJ-200", "block1, block2", "262144 bytes of 262144, same as the file", "finished") +
             Lines{"result pass"}},
        {"buttons-back-after-failed-shift.json", 0,
         started() +
             Lines{"state Step2Progress_Default", kStep2Idle,
                   "alert Error_012 type=1 style=warning button=OK", "answer OK", "press back Button_Back",
                   "step 1", "buttons Button_Next=on Button_Back=off Button_Cancel=on",
                   "press next Button_Next", "step 2", kStep2Idle, "press cancel Button_Cancel",
                   "alert Error_010 type=0 style=warning button=Button_OK second=Button_Cancel",
                   "answer Button_OK", "quit granted", "end terminated"} +
             printer("IJ-200", "nothing", "0 bytes of 262144", "normal") + Lines{"result pass"}},
    };
    // The same vector is returned on every call.
    return rows;
}

// Names the row in test listings.
void PrintTo(const ScenarioRow& row, std::ostream* out) {
    *out << row.scenario;
}

// No fixture state: each test builds its own folder and run.
class ScenarioTable : public ::testing::TestWithParam<ScenarioRow> {};

TEST_P(ScenarioTable, RunsAsExpected) {
    // GetParam gives the row stored by the suite, which stays valid through the test.
    const ScenarioRow& row = GetParam();
    // A fresh scratch folder for each scenario, where the driver puts its output files, so rows
    // never share files.
    const TempFolder scratch;
    // The scenario path is TOV_SCENARIO_DIR, a slash, and the row's file name.
    const ProcessRun run =
        runDriver({"--scenario", std::string(TOV_SCENARIO_DIR) + "/" + row.scenario}, scratch.path());
    // On a wrong status the whole stdout and stderr are printed, to show where the run went.
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    // This check runs even when the status was wrong, since EXPECT_EQ does not stop the test.
    expectLinesInOrder(run.out, row.lines);
}

// Test names come from file names: the .json ending is cut and every character other than a letter
// or digit becomes an underscore, so success-command-blocks.json gives success_command_blocks.
std::string rowName(const ::testing::TestParamInfo<ScenarioRow>& row) {
    std::string name = row.param.scenario;
    // rfind gives npos when there is no .json, and substr(0, npos) then keeps the whole name.
    name = name.substr(0, name.rfind(".json"));
    for (char& character : name) {
        // Each char goes to isalnum as unsigned char, since a negative value other than EOF is
        // undefined behaviour there.
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
            character = '_';
        }
    }
    return name;
}

// gtest needs the names from rowName to be unique within the suite; the table's file names still
// differ after the replacement, so they are.
INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTable, ::testing::ValuesIn(scenarioRows()), rowName);

} // namespace
} // namespace tov::testing
