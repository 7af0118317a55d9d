// wizard-driver --log: the program's log lines in the transcript, where they happened, and
// nothing else changed.
#include "DriverRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace tov::testing {
namespace {

// All three tests run this one scenario; the path is built once, when the test program starts.
const std::string kScenario = std::string(TOV_SCENARIO_DIR) + "/success-command-blocks.json";

// getline splits at each newline and drops it, so a final newline adds no empty line; any carriage
// return stays at the end of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each of the beginnings must start a line, in this order, with any lines between them.
void expectLinesStartingInOrder(const std::string& transcript, const std::vector<std::string>& starts) {
    const std::vector<std::string> lines = linesOf(transcript);
    auto line = lines.begin();
    for (const std::string& start : starts) {
        // Searching from line rather than from the start is what makes order matter: each
        // beginning must be found after the line that the one before it matched.
        line = std::find_if(line, lines.end(),
                            [&start](const std::string& text) { return text.starts_with(start); });
        if (line == lines.end()) {
            ADD_FAILURE() << "no line, in order, starts with: " << start << "\n--- transcript:\n"
                          << transcript;
            // Stops at the first miss, so one failure is reported instead of one for every later
            // beginning.
            return;
        }
        // Steps past the matched line, so two equal beginnings need two separate lines.
        ++line;
    }
}

std::size_t countStarting(const std::string& transcript, const std::string& start) {
    const std::vector<std::string> lines = linesOf(transcript);
    // count_if gives a signed count; the cast lets callers compare it with an unsigned 0U.
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [&start](const std::string& line) { return line.starts_with(start); }));
}

TEST(DriverLog, ShowsTheInfoLinesOfAWholeUpdateWhereTheyHappened) {
    const TempFolder scratch;
    // Where a beginning below ends in a space, what follows on that line is not checked; the other
    // beginnings fix the whole start of their line.
    const ProcessRun run = runDriver({"--scenario", kScenario, "--log"}, scratch.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    expectLinesStartingInOrder(
        run.out,
        {"scenario ",
         "press next Button_Next",
         "log info update: data folder ",
         "log info update: printer found: IJ-200, product ID 0x1101, firmware 1.020, STA 10 (NormalReady)",
         "log info update: ROM data file chosen: IJ200-1.030.dat, version 1.030, product ID 0x1101, 1048576 "
         "bytes "
         "of ROM data",
         "step 2",
         "press next Button_Start",
         "log info update: update started: printer IJ-200, firmware 1.020; ROM data file IJ200-1.030.dat, "
         "version "
         "1.030, product ID 0x1101, 1048576 bytes of ROM data",
         "log info update: ROM data file IJ200-1.030.dat: SHA-256 of its 1048576 bytes of ROM data ",
         "log info update: printer opened: IJ-200, product ID 0x1101, ",
         "log info update: shift command sent: the settings and update-mode blocks",
         "log info update: printer gone from the bus ",
         "log info update: printer back in its update mode under product ID 0x1101, ",
         "log info update: sending started: 1048576 bytes of ROM data from IJ200-1.030.dat in 4096-byte "
         "blocks",
         "log info update: sending finished: 1048576 bytes in ",
         "log info update: writing started: the printer writes the ROM data into its flash memory",
         "log info update: writing finished after ",
         "log info update: update ended: Step2Progress_RomSuccess, 0x0000 Success, after ",
         "step 3",
         "result pass"});
    EXPECT_EQ(countStarting(run.out, "log debug "), 0U) << "debug is off unless the rules turn it on";
    EXPECT_EQ(countStarting(run.out, "log warning "), 0U);
}

TEST(DriverLog, LeavesEveryOtherLineAsItWas) {
    const TempFolder plain;
    const TempFolder logged;
    // Each run gets its own folder, so the two runs write nothing into each other's scratch space.
    const ProcessRun without = runDriver({"--scenario", kScenario}, plain.path());
    const ProcessRun with = runDriver({"--scenario", kScenario, "--log"}, logged.path());
    ASSERT_EQ(without.status, 0) << without.out << without.err;
    ASSERT_EQ(with.status, 0) << with.out << with.err;
    // Without --log no line may start with "log ", so the lines dropped below can only be ones
    // that --log added.
    EXPECT_EQ(countStarting(without.out, "log "), 0U);
    std::vector<std::string> rest;
    for (const std::string& line : linesOf(with.out)) {
        if (!line.starts_with("log ")) {
            rest.push_back(line);
        }
    }
    // With its log lines removed, the logged run must match the plain one line for line, so --log
    // adds lines and changes, drops or moves none.
    EXPECT_EQ(rest, linesOf(without.out));
}

TEST(DriverLog, TheLoggingRulesAddEachTransfer) {
    const TempFolder scratch;
    ::setenv("QT_LOGGING_RULES", "printer.*.debug=true", 1);
    // The driver inherits QT_LOGGING_RULES from this process; it is removed right after so that
    // later tests here run with the default rules.
    const ProcessRun run = runDriver({"--scenario", kScenario, "--log"}, scratch.path());
    ::unsetenv("QT_LOGGING_RULES");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::size_t writes = 0;
    for (const std::string& line : linesOf(run.out)) {
        // Only link debug lines that report a bulk write are counted, so other debug lines turned
        // on by the rules do not change the total.
        if (line.starts_with("log debug link: ") &&
            line.find(": bulk write to endpoint ") != std::string::npos) {
            ++writes;
        }
    }
    // Two command-language blocks and 256 blocks of ROM data.
    EXPECT_EQ(writes, 2U + 256U);
    // Only a lower bound: at least one status poll while writing must appear in the log.
    EXPECT_GT(countStarting(run.out, "log debug update: status poll while writing: STA "), 0U);
}

} // namespace
} // namespace tov::testing
