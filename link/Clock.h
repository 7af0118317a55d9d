#pragma once

#include <chrono>
#include <stop_token>

namespace tov {

// The one source of time for the update procedure and the virtual printer: every sleep,
// timer interval and time reading goes through a Clock, so that tests can run the same
// waits much faster.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since an arbitrary start, on this clock.
    [[nodiscard]] virtual double now() const = 0;
    // Blocks the calling thread for the given number of seconds of this clock, or until a stop is
    // requested.
    virtual void sleepFor(double seconds, std::stop_token stop) const = 0;
    void sleepFor(double seconds) const { sleepFor(seconds, std::stop_token()); }
    // How long the given seconds of this clock last in real time (for toolkit timers).
    [[nodiscard]] virtual std::chrono::nanoseconds realDuration(double seconds) const = 0;

    // A clock that moves only while every thread of the update waits must know those threads: a
    // stage's worker is announced before it starts and signs off when it ends, and a thread that
    // blocks outside the clock (the UI thread joining a worker) signs off for that time. Real time
    // needs neither.
    virtual void beginThread() const {}
    virtual void endThread() const {}
};

// Real time.
class RealClock final : public Clock {
public:
    using Clock::sleepFor;

    [[nodiscard]] double now() const override;
    void sleepFor(double seconds, std::stop_token stop) const override;
    [[nodiscard]] std::chrono::nanoseconds realDuration(double seconds) const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Real time sped up by a factor: with 1000, a 5-second wait takes 5 ms.
class ScaledClock final : public Clock {
public:
    using Clock::sleepFor;

    explicit ScaledClock(double factor);

    [[nodiscard]] double now() const override;
    void sleepFor(double seconds, std::stop_token stop) const override;
    [[nodiscard]] std::chrono::nanoseconds realDuration(double seconds) const override;
    [[nodiscard]] double factor() const { return factor_; }

private:
    double factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace tov
