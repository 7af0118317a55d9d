#pragma once

#include "link/Clock.h"

#include <atomic>
#include <mutex>

namespace tov {

// A ScaledClock that counts the sleeps made on it, so that tests check how many waits a
// procedure made and how long they were, not how long they took.
class CountingClock final : public Clock {
public:
    explicit CountingClock(double factor) : clock_(factor) {}

    using Clock::sleepFor;

    [[nodiscard]] double now() const override { return clock_.now(); }
    void sleepFor(double seconds, std::stop_token stop) const override {
        {
            const std::lock_guard lock(mutex_);
            ++sleeps_;
            sleptSeconds_ += seconds;
        }
        clock_.sleepFor(seconds, std::move(stop));
    }
    [[nodiscard]] std::chrono::nanoseconds realDuration(double seconds) const override {
        return clock_.realDuration(seconds);
    }

    [[nodiscard]] int sleeps() const {
        const std::lock_guard lock(mutex_);
        return sleeps_;
    }
    [[nodiscard]] double sleptSeconds() const {
        const std::lock_guard lock(mutex_);
        return sleptSeconds_;
    }

private:
    ScaledClock clock_;
    mutable std::mutex mutex_;
    mutable int sleeps_ = 0;
    mutable double sleptSeconds_ = 0.0;
};

} // namespace tov
