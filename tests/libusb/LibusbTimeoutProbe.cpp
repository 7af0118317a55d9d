#include "LibusbTimeoutProbe.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

using Nanoseconds = std::chrono::nanoseconds;

Nanoseconds sinceEpoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + Nanoseconds(time.tv_nsec);
}

// The calling thread's last reading of the monotonic clock.
thread_local timespec lastMonotonicReading{};

std::mutex armedMutex;
std::optional<Nanoseconds> armedTimeout;

} // namespace

// These take the place of the C library's functions for the whole program (and the libusb in it).
extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    const long read = syscall(SYS_clock_gettime, clock, time);
    if (read == 0 && clock == CLOCK_MONOTONIC) {
        lastMonotonicReading = *time;
    }
    return static_cast<int>(read);
}

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old) noexcept {
    const bool arms = value != nullptr && (value->it_value.tv_sec != 0 || value->it_value.tv_nsec != 0);
    if (arms && (flags & TFD_TIMER_ABSTIME) != 0) {
        const std::lock_guard lock(armedMutex);
        armedTimeout = sinceEpoch(value->it_value) - sinceEpoch(lastMonotonicReading);
    }
    return static_cast<int>(syscall(SYS_timerfd_settime, fd, flags, value, old));
}

namespace tov::testing {

SimTimeout takeLibusbTimeout() {
    const std::lock_guard lock(armedMutex);
    const std::optional<Nanoseconds> armed = std::exchange(armedTimeout, std::nullopt);
    if (!armed) {
        return std::nullopt;
    }
    // Rounded: a debug log line between the reading and the arming would read the clock again.
    return std::chrono::round<std::chrono::milliseconds>(*armed);
}

} // namespace tov::testing
