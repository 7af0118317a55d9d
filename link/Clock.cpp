#include "Clock.h"

#include <stdexcept>
#include <thread>

namespace tov {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::nanoseconds toNanoseconds(double seconds) {
    if (!(seconds > 0.0)) {
        return std::chrono::nanoseconds::zero();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

} // namespace

double RealClock::now() const {
    return secondsSince(start_);
}

void RealClock::sleepFor(double seconds) const {
    std::this_thread::sleep_for(realDuration(seconds));
}

std::chrono::nanoseconds RealClock::realDuration(double seconds) const {
    return toNanoseconds(seconds);
}

ScaledClock::ScaledClock(double factor) : factor_(factor) {
    if (!(factor > 0.0)) {
        throw std::invalid_argument("clock factor must be positive");
    }
}

double ScaledClock::now() const {
    return secondsSince(start_) * factor_;
}

void ScaledClock::sleepFor(double seconds) const {
    std::this_thread::sleep_for(realDuration(seconds));
}

std::chrono::nanoseconds ScaledClock::realDuration(double seconds) const {
    return toNanoseconds(seconds / factor_);
}

} // namespace tov
