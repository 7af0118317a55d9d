/*
 * Implements the real clock and the scaled clock over std::chrono::steady_clock, each measuring
 * from its own construction. The scaled clock multiplies elapsed real time by its factor and
 * divides wanted durations by it, so its now and sleepFor agree. With factor 1000, sleepFor(5)
 * waits 5 ms of real time, and now moves on by 5 in that time.
 */
#include "Clock.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tov {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::nanoseconds toNanoseconds(double seconds) {
    // Written as !(x > 0) so that NaN, zero and negative seconds all give no wait.
    if (!(seconds > 0.0)) {
        return std::chrono::nanoseconds::zero();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Sleeps for the real time unless a stop is requested first.
void sleepUnlessStopped(std::chrono::nanoseconds duration, std::stop_token stop) {
    // The local mutex and condition variable only serve to wait on the stop token. The predicate
    // is never true, so the wait ends on the timeout or on a stop request.
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    (void)stopped.wait_for(lock, stop, duration, [] { return false; });
}

} // namespace

double RealClock::now() const {
    return secondsSince(start_);
}

void RealClock::sleepFor(double seconds, std::stop_token stop) const {
    sleepUnlessStopped(realDuration(seconds), std::move(stop));
}

std::chrono::nanoseconds RealClock::realDuration(double seconds) const {
    return toNanoseconds(seconds);
}

ScaledClock::ScaledClock(double factor) : factor_(factor) {
    // The same test also rejects NaN; a factor of 0 or below would break the division in
    // realDuration.
    if (!(factor > 0.0)) {
        throw std::invalid_argument("clock factor must be positive");
    }
}

double ScaledClock::now() const {
    return secondsSince(start_) * factor_;
}

void ScaledClock::sleepFor(double seconds, std::stop_token stop) const {
    sleepUnlessStopped(realDuration(seconds), std::move(stop));
}

std::chrono::nanoseconds ScaledClock::realDuration(double seconds) const {
    return toNanoseconds(seconds / factor_);
}

} // namespace tov
