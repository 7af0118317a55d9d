#pragma once

#include "link/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

namespace tov {

// A clock that moves only when every thread that uses it waits: then it jumps to the earliest
// time that one of them waits for. It counts whole nanoseconds, so that ten waits of 0.1 s make
// exactly one second. Waits take no real time and every interval is exact, however
// slow the machine. The threads are the one that made the clock (a test's UI thread) and every
// thread announced with beginThread; each must wait through this clock, or it is taken to be at
// work. When all of them wait and none waits for a time, nothing can ever happen: the waits
// return false ("stuck") instead of hanging.
class ManualClock final : public Clock {
public:
    using Clock::sleepFor;

    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock() override = default;

    [[nodiscard]] double now() const override;
    void sleepFor(double seconds, std::stop_token stop) const override;
    // Timers of a host on this clock wait through it, never in real time.
    [[nodiscard]] std::chrono::nanoseconds realDuration(double seconds) const override;
    void beginThread() const override;
    void endThread() const override;

    // Blocks the calling thread until ready() holds or the clock reaches the deadline; ready is
    // called with the clock's lock held. With everyMoment, also returns each time the clock has
    // moved, before any other thread sees the new time. False when stuck.
    [[nodiscard]] bool waitUntil(const std::function<bool()>& ready, std::optional<double> deadline,
                                 bool everyMoment = false) const;
    // Runs the change with the clock's lock held (what ready() of a wait reads), then lets the
    // waiting threads look at their conditions again.
    void change(const std::function<void()>& changeState) const;
    [[nodiscard]] bool isStuck() const;
    // What the clock reads when it has reached the given time. It counts whole nanoseconds, so a
    // time reckoned in seconds (now() + 5.0) may fall between two readings: compare readings.
    [[nodiscard]] static double reading(double seconds);

private:
    struct Waiter {
        const std::function<bool()>* ready = nullptr;
        std::optional<std::int64_t> deadline; // nanoseconds
        bool everyMoment = false;
        bool released = false;
    };

    [[nodiscard]] static std::int64_t nanoseconds(double seconds);
    [[nodiscard]] bool due(const Waiter& waiter) const;
    void release(Waiter& waiter) const;
    // Releases the waiters that may go on and, when every thread waits, moves the clock on.
    void settle() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    mutable std::int64_t now_ = 0; // nanoseconds
    // Threads that are not waiting; the thread that made the clock counts from the start.
    mutable int running_ = 1;
    mutable std::list<Waiter*> waiters_;
    mutable bool stuck_ = false;
};

} // namespace tov
