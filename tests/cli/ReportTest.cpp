// The three ways the update is told: plain lines, a terminal's lines drawn in place, JSON events.
#include "cli/JsonReport.h"
#include "cli/TextReport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace tov {
namespace {

// A bar moved as the update moves it: many small steps, several per percent.
void moveBar(UpdateReport& report, ProgressBar bar, float to) {
    // Steps of 0.3 give several calls per percent. The last call sets the exact end, since adding
    // floats may stop short of it.
    for (float percent = 0.0F; percent < to; percent += 0.3F) {
        report.barMoved(bar, percent);
    }
    report.barMoved(bar, to);
}

// getline drops each newline, and a last line without one is still kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Searching again from one past each match counts overlapping matches as well.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TextReport, WithoutATerminalEveryTenthPercentIsALineOfItsOwn) {
    std::ostringstream out;
    std::ostringstream err;
    // false says the output is not a terminal.
    TextReport report(out, err, false);
    report.stateChanged(ProgressState::RomSending);
    moveBar(report, ProgressBar::Sending, 100.0F);
    report.stateChanged(ProgressState::RomWriting);
    moveBar(report, ProgressBar::Writing, 90.0F);
    report.writingMessageBlinked(true);

    // Only each tenth percent gets a line; zero never does, and a blink of the writing message
    // adds no line.
    const std::vector<std::string> lines = linesOf(out.str());
    std::vector<std::string> expected{
        "Sending the new firmware to the printer. Do not switch off the printer or unplug the cable."};
    for (int percent = 10; percent <= 100; percent += 10) {
        expected.push_back("Sending: " + std::to_string(percent) + " %");
    }
    expected.emplace_back("The printer is writing the new firmware into its memory. Do not switch it off.");
    for (int percent = 10; percent <= 90; percent += 10) {
        expected.push_back("Writing: " + std::to_string(percent) + " %");
    }
    EXPECT_EQ(lines, expected);
    // There is no carriage return, so nothing is drawn over.
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

TEST(TextReport, OnATerminalEachStageHasOneLineDrawnAgainForEachPercentAndEachBlink) {
    std::ostringstream out;
    std::ostringstream err;
    TextReport report(out, err, true);
    report.stateChanged(ProgressState::RomSending);
    moveBar(report, ProgressBar::Sending, 100.0F);
    report.stateChanged(ProgressState::RomWriting);
    report.writingMessageBlinked(true);
    report.writingMessageBlinked(false);
    moveBar(report, ProgressBar::Writing, 50.0F);

    const std::string text = out.str();
    // 101 percents sent, then 2 blinks and 51 percents of writing, each drawn once.
    EXPECT_EQ(countOf(text, "\r\033[K"), 101U + 2U + 51U);
    // A full bar is 30 '#', and a finished stage closes its line.
    EXPECT_NE(text.find("\r\033[KSending  [" + std::string(30, '#') + "] 100 %\n"), std::string::npos);
    // The spinner turns with the blinks; the line stays open until the stage ends.
    EXPECT_NE(text.find("Writing  [" + std::string(30, ' ') + "] 0 %  /"), std::string::npos);
    EXPECT_NE(text.find("Writing  [" + std::string(15, '#') + std::string(15, ' ') + "] 50 %  -"),
              std::string::npos);
    // The writing line is still open here.
    EXPECT_NE(text.back(), '\n');
    report.ended(UpdateEnd{.exitStatus = ExitStatus::FailedWhileChanging,
                           .status = Status::WriteStatusFailed,
                           .finalState = ProgressState::RomWritingInterruption,
                           .alertKey = "Error_009"});
    // Ending closes the open line before the failure is told.
    EXPECT_EQ(out.str().back(), '\n');
    // The failure goes to err, starting with the alert key and the status in hex.
    EXPECT_EQ(err.str().find("Error_009 (status 0x9011): The update could not be finished"), 0U) << err.str();
}

TEST(TextReport, ARefusalToEndStandsOnALineOfItsOwnAndTheBarIsDrawnAgainBelowIt) {
    std::ostringstream out;
    std::ostringstream err;
    TextReport report(out, err, true);
    report.stateChanged(ProgressState::RomWriting);
    report.barMoved(ProgressBar::Writing, 40.0F);
    report.refusedToEnd("SIGINT refused");
    EXPECT_EQ(err.str(), "SIGINT refused\n");
    // 40 % fills 12 of the bar's 30 places, since 40 × 30 / 100 = 12.
    const std::string bar = "\r\033[KWriting  [" + std::string(12, '#') + std::string(18, ' ') + "] 40 %  |";
    // The refusal goes to err alone. On out, the bar's line is closed and the same bar is drawn
    // again below it.
    EXPECT_EQ(out.str().substr(out.str().find('\r')), bar + "\n" + bar);
}

TEST(TextReport, ASuccessSaysSoAndWhatToDoWithThePrinterNow) {
    std::ostringstream out;
    std::ostringstream err;
    TextReport report(out, err, false);
    report.ended(UpdateEnd{
        .finalState = ProgressState::RomSuccess, .alertKey = "PopUp", .noticeKey = "Step3_Text_002"});
    // The success message and the text after it go to out, parted by blank lines, while err stays
    // empty.
    EXPECT_EQ(out.str().find(
                  "The firmware update has finished successfully.\n\nThe firmware of the printer has been "
                  "updated.\n\nThe printer restarts by itself."),
              0U)
        << out.str();
    EXPECT_TRUE(err.str().empty());
}

TEST(JsonReport, WritesOneObjectALineWithProgressAtMostOncePerWholePercent) {
    std::ostringstream out;
    std::ostringstream err;
    JsonReport report(out, err);
    report.stateChanged(ProgressState::RomSending);
    moveBar(report, ProgressBar::Sending, 100.0F);
    report.stateChanged(ProgressState::RomWriting);
    report.writingMessageBlinked(true);
    moveBar(report, ProgressBar::Writing, 90.0F);
    report.barMoved(ProgressBar::Writing, 100.0F);
    report.stateChanged(ProgressState::RomSuccess);
    report.ended(UpdateEnd{
        .finalState = ProgressState::RomSuccess, .alertKey = "PopUp", .noticeKey = "Step3_Text_001"});

    // Each line of out must parse on its own as one JSON object.
    std::vector<nlohmann::json> events;
    for (const std::string& line : linesOf(out.str())) {
        events.push_back(nlohmann::json::parse(line));
    }
    std::vector<int> sending;
    std::vector<int> writing;
    std::vector<std::string> states;
    for (const auto& event : events) {
        if (event["event"] == "progress") {
            (event["bar"] == "sending" ? sending : writing).push_back(event["percent"].get<int>());
        } else if (event["event"] == "state") {
            states.push_back(event["state"].get<std::string>());
        }
    }
    // The sending bar reports 0 to 100, each whole percent once, though moveBar reports several
    // times per percent.
    std::vector<int> everyPercent(101);
    for (int percent = 0; percent <= 100; ++percent) {
        everyPercent[static_cast<std::size_t>(percent)] = percent;
    }
    EXPECT_EQ(sending, everyPercent);
    // The writing bar reports 0 to 90 and then jumps to 100, with no percent repeated or filled in
    // between.
    std::vector<int> writtenPercents(everyPercent.begin(), everyPercent.begin() + 91);
    writtenPercents.push_back(100);
    EXPECT_EQ(writing, writtenPercents);
    EXPECT_EQ(states, (std::vector<std::string>{"Step2Progress_RomSending", "Step2Progress_RomWriting",
                                                "Step2Progress_RomSuccess"}));
    // The end event comes last; for a success, both the exit status and the status are 0.
    const nlohmann::json& end = events.back();
    EXPECT_EQ(end["event"], "end");
    EXPECT_EQ(end["exitStatus"], 0);
    EXPECT_EQ(end["status"], 0);
    EXPECT_EQ(end["state"], "Step2Progress_RomSuccess");
    EXPECT_EQ(end["key"], "PopUp");
    EXPECT_EQ(end["text"], "The firmware update has finished successfully.");
    EXPECT_EQ(end["notice"], "Step3_Text_001");
}

TEST(JsonReport, AFailureEndsWithItsStatusCodeAndTheKeyAndTextOfItsAlert) {
    std::ostringstream out;
    std::ostringstream err;
    JsonReport report(out, err);
    report.ended(UpdateEnd{
        .exitStatus = ExitStatus::NoPrinter, .status = Status::PrinterNotFound, .alertKey = "Error_003"});
    // Only the end object is written, so out parses as a single JSON value.
    const nlohmann::json end = nlohmann::json::parse(out.str());
    EXPECT_EQ(end["exitStatus"], 3);
    // The status appears both as a number and as hex text.
    EXPECT_EQ(end["status"], 0x9004);
    EXPECT_EQ(end["statusHex"], "0x9004");
    // With no final state and no notice given, both come out as null.
    EXPECT_TRUE(end["state"].is_null());
    EXPECT_EQ(end["key"], "Error_003");
    EXPECT_EQ(end["text"].get<std::string>().find("No printer that is ready for the update was found."), 0U);
    EXPECT_TRUE(end["notice"].is_null());
}

} // namespace
} // namespace tov
