#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace tov {

class Clock;

// The toolkit timer interval that lasts at least the given seconds of the clock, and at least
// 1 ms (a 0 ms toolkit timer fires whenever the event loop is idle).
[[nodiscard]] std::chrono::milliseconds timerInterval(const Clock& clock, double seconds);

// Runs the function on the receiver's thread once the given seconds of the clock have passed,
// from single-shot toolkit timers, so that the thread keeps serving its events meanwhile. The
// call, and whatever it holds, is dropped when the receiver is destroyed first.
void runAfterClockSeconds(QObject& receiver, const Clock& clock, double seconds,
                          std::function<void()> function);

} // namespace tov
