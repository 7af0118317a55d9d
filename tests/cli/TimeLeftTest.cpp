/*
 * Checks timeLeftText against a table of UpdateStanding values and the phrases they must give,
 * then the cases where it can give no figure, and finally how durationText rounds seconds into
 * words.
 */
#include "cli/TimeLeft.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(TimeLeft, CountsTheRestOfTheTransferAtItsPaceThePauseAndTheFlushTime) {
    struct Row {
        UpdateStanding standing;
        const char* expected;
    };
    const Row rows[] = {
        // 20 s for a quarter: 60 s more, 5 s of pause, 60 s of writing, a poll and a pause.
        {{ProgressState::RomSending, 20.0, 25.0, 60.0}, "about 2 minutes"},
        // Just begun: counted as 1 %, not as a transfer that never ends.
        {{ProgressState::RomSending, 0.1, 0.0, 30.0}, "about 50 seconds"},
        {{ProgressState::RomSending, 10.0, 100.0, 30.0}, "about 40 seconds"},
        {{ProgressState::RomWriting, 50.0, 80.0, 60.0}, "about 15 seconds"},
        {{ProgressState::RomWriting, 0.0, 0.0, 300.0}, "about 5 minutes"},
    };
    for (const Row& row : rows) {
        // Rows have no names, so the expected text labels any failure.
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(timeLeftText(row.standing), row.expected);
    }
}

TEST(TimeLeft, SaysWhatItCannotKnow) {
    // Comparing find with 0 checks only that the text begins with this phrase and leaves the rest
    // open.
    EXPECT_EQ(timeLeftText({ProgressState::Preparation, 3.0, 0.0, 60.0}).find("a few minutes"), 0U);
    EXPECT_EQ(timeLeftText({ProgressState::RomWriting, 10.0, 90.0, 0.0}),
              "until the printer says that it has finished writing");
    EXPECT_EQ(
        timeLeftText({ProgressState::RomWriting, 75.0, 90.0, 60.0}),
        "until the printer says that it has finished writing, which takes longer than the 60 seconds it "
        "usually needs");
}

TEST(TimeLeft, ShowsSecondsUpToAMinuteAndAHalfAndWholeMinutesAbove) {
    // 0.2 s still shows as 1 second and 41.5 rounds to 42; 90 is the last value shown in seconds,
    // and 95 already becomes 2 minutes.
    EXPECT_EQ(durationText(0.2), "1 second");
    EXPECT_EQ(durationText(41.5), "42 seconds");
    EXPECT_EQ(durationText(90.0), "90 seconds");
    EXPECT_EQ(durationText(95.0), "2 minutes");
    EXPECT_EQ(durationText(3600.0), "60 minutes");
}

} // namespace
} // namespace tov
