#pragma once

#include "update/ProgressState.h"

#include <string>

namespace tov {

// Where a running update stands, as far as the time it may still take goes.
struct UpdateStanding {
    ProgressState state = ProgressState::Default;
    // Seconds of the update's clock since the state began.
    double secondsInState = 0.0;
    // The send bar while sending, the write bar while writing.
    double percent = 0.0;
    // The ROM data's flush time: how long the printer writes; 0 when the file gives none.
    double flushSeconds = 0.0;
};

// How long the update may still take, in words ("about 2 minutes"), for a person who wants to
// end the program now: sending at its pace so far, the pause after it and the printer's flush
// time. The mode shift has no estimate of its own: the printer is back when it is back.
[[nodiscard]] std::string timeLeftText(const UpdateStanding& standing);

// "40 seconds", "3 minutes": seconds up to a minute and a half, whole minutes above.
[[nodiscard]] std::string durationText(double seconds);

} // namespace tov
