#pragma once

#include "link/Status.h"
#include "update/RomSending.h"

#include <functional>
#include <stop_token>
#include <vector>

namespace tov {

class Clock;
struct UpdateJob;

// The last stage of an update, on its worker: moves the write bar with the time elapsed against
// the ROM data's flush time (up to 90) and polls the printer every 4 seconds until it reports
// that writing has finished or failed; there is no time limit. When it has finished, runs the
// bar up to 100 (finishBar, on the UI thread, waiting for it), pauses 1 s and succeeds.
[[nodiscard]] Status waitForFlashWrite(UpdateJob& job, const Clock& clock, std::stop_token stop,
                                       const ShowProgress& showProgress, const std::function<bool()>& finishBar);

// The values the write bar shows when it is run up to 100 from the value it stands at: steps of
// 2, half as many as percent are left, the last one exactly 100; none when less than 2 are left.
[[nodiscard]] std::vector<float> finishingSteps(double barValue);

// Between two of those steps.
inline constexpr double kFinishingStepSeconds = 0.02;

} // namespace tov
