/*
 * Keeps a virtual time in whole nanoseconds that the test thread and announced workers share, with
 * all state under one mutex. A wait puts a Waiter on the list and stops counting as running, then
 * settle releases the waiters whose condition or deadline holds. When no thread runs, settle jumps
 * now_ to the earliest pending deadline. If every thread waits and none has a deadline, stuck_ is
 * set and every wait is released with false. change and endThread also call settle, so a state
 * change or a departing thread can let time move.
 */
#include "ManualClock.h"

#include <algorithm>
#include <cmath>

namespace tov {

// llround takes the nearest whole nanosecond, so 0.1 s becomes exactly 100000000 and seventy-five
// sleeps of 0.1 s add up to 7.5 s with no drift.
std::int64_t ManualClock::nanoseconds(double seconds) {
    return std::llround(seconds * 1e9);
}

// Sends the seconds through the same rounding as the clock, so now() equals reading(t) exactly
// once the clock has reached t.
double ManualClock::reading(double seconds) {
    return static_cast<double>(nanoseconds(seconds)) / 1e9;
}

double ManualClock::now() const {
    const std::lock_guard lock(mutex_);
    return static_cast<double>(now_) / 1e9;
}

void ManualClock::sleepFor(double seconds, std::stop_token stop) const {
    // An empty change runs settle when a stop is requested, so `stopped` is checked again and the
    // sleep ends at the current time rather than at its deadline.
    const std::stop_callback onStop(stop, [this] { change({}); });
    const std::function<bool()> stopped = [&stop] { return stop.stop_requested(); };
    std::int64_t deadline = 0;
    {
        const std::lock_guard lock(mutex_);
        // A negative time is clamped to zero, so a sleep never sets a deadline earlier than now.
        deadline = now_ + nanoseconds(std::max(seconds, 0.0));
    }
    (void)waitUntil(stopped, static_cast<double>(deadline) / 1e9);
}

// Zero, because on this clock time passes only through waitUntil and never in real time.
std::chrono::nanoseconds ManualClock::realDuration(double /*seconds*/) const {
    return std::chrono::nanoseconds::zero();
}

// Until this thread waits or ends, the clock cannot move, so it must be announced before the
// thread starts.
void ManualClock::beginThread() const {
    const std::lock_guard lock(mutex_);
    ++running_;
}

void ManualClock::endThread() const {
    const std::lock_guard lock(mutex_);
    --running_;
    // Leaving may be the last step before every remaining thread waits, so settle may move the
    // clock here.
    settle();
}

bool ManualClock::waitUntil(const std::function<bool()>& ready, std::optional<double> deadline,
                            bool everyMoment) const {
    std::unique_lock lock(mutex_);
    // The Waiter lives on this thread's stack, and it is removed from waiters_ before the function
    // returns.
    Waiter waiter{&ready, deadline ? std::optional(nanoseconds(*deadline)) : std::nullopt, everyMoment, false};
    if (stuck_) {
        return false;
    }
    // A wait that is already due returns without being counted as waiting, so it never lets the
    // clock move.
    if (due(waiter)) {
        return true;
    }
    waiters_.push_back(&waiter);
    // From here this thread counts as waiting. settle may release it at once, or it may move time
    // forward.
    --running_;
    settle();
    // `released` is set under the lock by whichever thread runs settle, and the predicate reads it
    // again on every notify.
    released_.wait(lock, [&waiter] { return waiter.released; });
    waiters_.remove(&waiter);
    return !stuck_;
}

void ManualClock::change(const std::function<void()>& changeState) const {
    const std::lock_guard lock(mutex_);
    if (changeState) {
        changeState();
    }
    settle();
}

bool ManualClock::isStuck() const {
    const std::lock_guard lock(mutex_);
    return stuck_;
}

bool ManualClock::due(const Waiter& waiter) const {
    // ready() is true, or a deadline exists and the clock has reached it.
    return (*waiter.ready && (*waiter.ready)()) || (waiter.deadline && now_ >= *waiter.deadline);
}

void ManualClock::release(Waiter& waiter) const {
    waiter.released = true;
    // A released waiter counts as running again before it wakes, so no other settle moves the
    // clock past it in the meantime.
    ++running_;
}

void ManualClock::settle() const {
    for (;;) {
        for (Waiter* waiter : waiters_) {
            if (!waiter->released && (stuck_ || due(*waiter))) {
                release(*waiter);
            }
        }
        // Time may not move while a thread runs or nobody waits. Once the clock is stuck, everyone
        // has already been released.
        if (running_ > 0 || waiters_.empty() || stuck_) {
            break;
        }
        std::optional<std::int64_t> next;
        for (const Waiter* waiter : waiters_) {
            if (waiter->deadline && (!next || *waiter->deadline < *next)) {
                next = waiter->deadline;
            }
        }
        if (!next) {
            // No thread is running and no thread waits for a time, so nothing can change. The next
            // pass releases every waiter.
            stuck_ = true;
            continue;
        }
        // For example, with the test sleeping to 0.5 and a worker to 0.3, now_ becomes 0.3 and the
        // next pass releases only the worker.
        now_ = *next;
        // Those that watch every moment look first; the others go on once they wait again.
        bool watched = false;
        for (Waiter* waiter : waiters_) {
            if (waiter->everyMoment) {
                release(*waiter);
                watched = true;
            }
        }
        if (watched) {
            break;
        }
    }
    // Each woken thread checks only its own `released` flag, so the others go back to waiting.
    released_.notify_all();
}

} // namespace tov
