/*
 * Runs a host loop on a manual clock. Tasks posted from any thread wait in a queue under the
 * clock's lock, and timers live in a map keyed by increasing ids. serveOne runs the earliest due
 * timer ahead of any queued task, and serveDue repeats it until nothing is ready. runAndWait posts
 * a task and blocks until it has run or a stop is requested. runUntil drives serveOne until a
 * condition holds, waiting on the clock whenever nothing is ready.
 */
#include "FakeUpdateHost.h"

#include <gtest/gtest.h>

namespace tov {

class FakeUpdateHost::TimerHandle final : public RepeatingTimer {
public:
    TimerHandle(FakeUpdateHost& host, std::uint64_t id) : host_(host), id_(id) {}
    // Destroying the handle removes its timer, which stops the repeating task; the handle holds a
    // reference, so it must not outlive the host.
    ~TimerHandle() override { host_.timers_.erase(id_); }

private:
    FakeUpdateHost& host_;
    std::uint64_t id_;
};

void FakeUpdateHost::post(std::function<void()> task) {
    clock_.change([this, &task] { tasks_.push_back(std::move(task)); });
}

bool FakeUpdateHost::runAndWait(std::function<void()> task, std::stop_token stop) {
    // Shared with the posted task, which outlives a wait that was given up. Read and written with
    // the clock's lock held.
    struct Call {
        bool started = false;
        bool givenUp = false;
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    // The task holds the shared Call, so it stays valid when runAndWait has already returned.
    post([this, call, task = std::move(task)] {
        bool run = false;
        clock_.change([&run, &call] {
            // A wait that was given up before the task started means the task is skipped.
            run = !call->givenUp;
            call->started = run;
        });
        if (run) {
            task();
            clock_.change([&call] { call->done = true; });
        }
    });
    // A stop request runs an empty change so that the waiter wakes and checks finished again.
    const std::stop_callback onStop(stop, [this] { clock_.change({}); });
    const std::function<bool()> finished = [&call, &stop] { return call->done || stop.stop_requested(); };
    (void)clock_.waitUntil(finished, std::nullopt);
    bool ran = false;
    clock_.change([&ran, &call] {
        ran = call->done;
        // Marks the call given up only if it has not started; a task already running goes on, but
        // this call still returns false.
        call->givenUp = !call->started;
    });
    return ran;
}

void FakeUpdateHost::runAfter(double seconds, std::function<void()> task) {
    // An interval of 0 marks a one-shot timer, which serveOne erases once it has run.
    timers_.emplace(nextTimer_++, Timer{ManualClock::reading(clock_.now() + seconds), 0.0, std::move(task)});
}

std::unique_ptr<RepeatingTimer> FakeUpdateHost::repeatEvery(double seconds, std::function<void()> task) {
    const std::uint64_t id = nextTimer_++;
    timers_.emplace(id, Timer{ManualClock::reading(clock_.now() + seconds), seconds, std::move(task)});
    return std::make_unique<TimerHandle>(*this, id);
}

bool FakeUpdateHost::serveOne() {
    const double now = clock_.now();
    auto firstDue = timers_.end();
    for (auto timer = timers_.begin(); timer != timers_.end(); ++timer) {
        // The strict comparison keeps the first one met in map order when several timers have the
        // same due time.
        if (timer->second.due <= now && (firstDue == timers_.end() || timer->second.due < firstDue->second.due)) {
            firstDue = timer;
        }
    }
    if (firstDue != timers_.end()) {
        // Copied: the task may destroy its own timer.
        std::function<void()> task = firstDue->second.task;
        if (firstDue->second.interval > 0.0) {
            // The next due time counts from the previous one, not from now: a 5 s timer due at 10
            // and served at 12 is next due at 15.
            firstDue->second.due = ManualClock::reading(firstDue->second.due + firstDue->second.interval);
        } else {
            timers_.erase(firstDue);
        }
        task();
        return true;
    }
    std::function<void()> task;
    clock_.change([this, &task] {
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
    });
    // No timer is due and no task is queued, so there is nothing to serve.
    if (!task) {
        return false;
    }
    task();
    return true;
}

void FakeUpdateHost::serveDue() {
    // A repeating timer whose next due time is still not after now is served again within the same
    // loop.
    while (serveOne()) {
    }
}

bool FakeUpdateHost::runUntil(const std::function<bool()>& done, const std::function<void()>& eachPass,
                              double limitSeconds) {
    // The limit is measured on the clock, not in real time.
    const double limit = clock_.now() + limitSeconds;
    for (;;) {
        if (done()) {
            return true;
        }
        if (clock_.now() > limit) {
            ADD_FAILURE() << "still waiting after " << limitSeconds << " s of the clock";
            return false;
        }
        if (serveOne()) {
            if (eachPass) {
                eachPass();
            }
            continue;
        }
        // The earliest due time among all timers, including ones not yet due, bounds the wait
        // below.
        std::optional<double> nextTimer;
        for (const auto& [id, timer] : timers_) {
            if (!nextTimer || timer.due < *nextTimer) {
                nextTimer = timer.due;
            }
        }
        const std::function<bool()> hasTask = [this] { return !tasks_.empty(); };
        // Waits until a task is posted or the clock reaches the next timer; false means nothing
        // can ever arrive, so the run is stuck.
        if (!clock_.waitUntil(hasTask, nextTimer, static_cast<bool>(eachPass))) {
            ADD_FAILURE() << "stuck at " << clock_.now() << " s: every thread waits and nothing is due";
            return false;
        }
        // eachPass also runs after every wait, not only after a served item.
        if (eachPass) {
            eachPass();
        }
    }
}

} // namespace tov
