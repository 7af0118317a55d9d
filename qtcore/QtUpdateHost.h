#pragma once

#include "update/UpdateHost.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tov {

class Clock;

// The update's host on Qt's event loop: tasks are posted to the thread of the host object (the
// UI thread) and timers are Qt timers on the update's clock. Tasks and timers still pending when
// the host goes are dropped. A waiting task is kept by the host itself and the host's thread is
// woken by a bare event, so that the hand-off after every block allocates nothing but that event.
class QtUpdateHost final : public QObject, public UpdateHost {
    Q_OBJECT

public:
    explicit QtUpdateHost(const Clock& clock);

    void post(std::function<void()> task) override;
    [[nodiscard]] bool runAndWait(std::function<void()> task, std::stop_token stop) override;
    void runAfter(double seconds, std::function<void()> task) override;
    [[nodiscard]] std::unique_ptr<RepeatingTimer> repeatEvery(double seconds, std::function<void()> task) override;

protected:
    // The wake-up for a waiting task.
    void customEvent(QEvent* event) override;

private:
    // Runs the waiting task, if one is there and has not been given up; on the host's thread.
    void runWaitingTask();

    const Clock& clock_;

    // The waiting task: put in by the worker, taken out by the host's thread, or taken back by
    // the worker when it gives up first. Calls are numbered, so that the end of a task that
    // was given up while it ran is not taken for the end of a later one.
    std::mutex waitingLock_;
    std::function<void()> waitingTask_; // empty once taken
    std::uint32_t lastCall_ = 0;
    std::uint32_t lastEnded_ = 0;
    // Bumped whenever a waiting worker has something to look at: a task ended, or a stop.
    std::atomic<std::uint32_t> wakeups_{0};
};

} // namespace tov
