#pragma once

#include "ManualClock.h"
#include "update/UpdateHost.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace tov {

// The UI thread of an update in a test, without Qt: the test's own thread runs the loop, the
// timers are on a ManualClock. Tasks run in the order they were posted; a due timer runs before
// them.
class FakeUpdateHost final : public UpdateHost {
public:
    explicit FakeUpdateHost(const ManualClock& clock) : clock_(clock) {}

    void post(std::function<void()> task) override;
    [[nodiscard]] bool runAndWait(std::function<void()> task, std::stop_token stop) override;
    void runAfter(double seconds, std::function<void()> task) override;
    [[nodiscard]] std::unique_ptr<RepeatingTimer> repeatEvery(double seconds, std::function<void()> task) override;

    // Serves tasks and timers on the calling thread until done() holds; eachPass runs after every
    // task or timer and whenever the clock moves. False, with a test failure, when nothing can
    // happen any more or the clock passes the limit first.
    bool runUntil(const std::function<bool()>& done, const std::function<void()>& eachPass = {},
                  double limitSeconds = 20000.0);
    // Serves what is due now, without waiting.
    void serveDue();

    [[nodiscard]] std::size_t activeTimerCount() const { return timers_.size(); }

private:
    struct Timer {
        double due = 0.0; // a reading of the clock
        double interval = 0.0; // 0: once
        std::function<void()> task;
    };
    class TimerHandle;

    // Runs the first due timer, or else the first queued task; false when neither is there.
    bool serveOne();

    const ManualClock& clock_;
    // Read and written with the clock's lock held: workers post from their threads.
    std::deque<std::function<void()>> tasks_;
    // UI thread only.
    std::map<std::uint64_t, Timer> timers_;
    std::uint64_t nextTimer_ = 0;
};

} // namespace tov
