/*
 * Estimates in words how long an update has left, from its state and the time spent in it. Sending
 * scales the time so far by the share still to send and adds the fixed waits after sending and the
 * whole writing time; writing counts down from the printer's usual flush time. durationText rounds
 * up to whole seconds up to 90 and to the nearest minute beyond.
 */
#include "cli/TimeLeft.h"

#include "update/UpdateWaits.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

constexpr double kSecondsPerMinute = 60.0;
// Up to this, seconds; from here on, minutes.
constexpr double kSecondsShownUpTo = 90.0;

double writingSeconds(double flushSeconds, double writtenFor) {
    // The flush time still to come, never below zero, plus one status poll and the pause after
    // finishing.
    return std::max(flushSeconds - writtenFor, 0.0) + kStatusPollSeconds + kPauseAfterFinishSeconds;
}

} // namespace

std::string durationText(double seconds) {
    if (seconds <= kSecondsShownUpTo) {
        // At least one second: 0.2 gives "1 second", 61.1 gives "62 seconds".
        const auto whole = static_cast<long>(std::ceil(std::max(seconds, 1.0)));
        return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
    }
    // Beyond 90 seconds the rounded count is at least 2, so the unit is always plural: 150 seconds
    // gives 3 minutes.
    const auto minutes = static_cast<long>(std::round(seconds / kSecondsPerMinute));
    return std::to_string(minutes) + " minutes";
}

std::string timeLeftText(const UpdateStanding& standing) {
    switch (standing.state) {
    case ProgressState::Preparation:
        return "a few minutes: the printer restarts in its update mode first, then the firmware is sent "
               "and written";
    case ProgressState::RomSending: {
        // At the pace so far; a transfer that has barely begun counts as just begun.
        const double percent = std::clamp(standing.percent, 1.0, 100.0);
        // Time spent so far times the share left over the share done: 30 s at 25 % gives 30 × 75 /
        // 25 = 90 s more. The clamp to 1 avoids a division by zero at 0 %.
        const double sending = standing.secondsInState * (100.0 - percent) / percent;
        return "about " +
               durationText(sending + kPauseAfterSendingSeconds + writingSeconds(standing.flushSeconds, 0.0));
    }
    case ProgressState::RomWriting:
        // With no known flush time there is nothing to count down from.
        if (standing.flushSeconds <= 0.0) {
            return "until the printer says that it has finished writing";
        }
        // Once writing has run past the usual time, no number is given.
        if (standing.secondsInState > standing.flushSeconds) {
            return "until the printer says that it has finished writing, which takes longer than the " +
                   durationText(standing.flushSeconds) + " it usually needs";
        }
        return "about " + durationText(writingSeconds(standing.flushSeconds, standing.secondsInState));
    default:
        return "no time";
    }
}

} // namespace tov
