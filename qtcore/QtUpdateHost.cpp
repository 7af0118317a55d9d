/*
 * Runs the update's tasks on the host object's thread, and its timers fire there too. post queues
 * a task. runAndWait blocks a worker until its task has run or a stop is asked for, through one
 * shared slot, a call number and a wake-up counter. The host's thread empties the slot and records
 * the call it ended, and each end or stop bumps the counter.
 */
#include "qtcore/QtUpdateHost.h"

#include "qtcore/ClockTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace tov {

namespace {

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(QObject& context, std::chrono::milliseconds interval, std::function<void()> task) {
        timer_.setInterval(interval);
        // With the host as context, the task runs on the host's thread, and the connection goes
        // when the host goes.
        QObject::connect(&timer_, &QTimer::timeout, &context, std::move(task));
        timer_.start();
    }

private:
    QTimer timer_;
};

const QEvent::Type kWaitingTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

QtUpdateHost::QtUpdateHost(const Clock& clock) : clock_(clock) {
}

void QtUpdateHost::post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool QtUpdateHost::runAndWait(std::function<void()> task, std::stop_token stop) {
    // On the host's own thread the task runs at once, since waiting there would block the very
    // thread that must run it.
    if (QThread::currentThread() == thread()) {
        task();
        return true;
    }
    std::uint32_t call = 0;
    {
        const std::scoped_lock lock(waitingLock_);
        waitingTask_ = std::move(task);
        call = ++lastCall_;
    }
    QCoreApplication::postEvent(this, new QEvent(kWaitingTaskEvent));
    const std::stop_callback onStop(stop, [this] {
        wakeups_.fetch_add(1);
        wakeups_.notify_all();
    });
    for (;;) {
        // The counter is read before the checks, so a bump between the checks and the wait makes
        // the wait return at once.
        const std::uint32_t seen = wakeups_.load();
        {
            const std::scoped_lock lock(waitingLock_);
            if (lastEnded_ == call) {
                return true;
            }
            if (stop.stop_requested()) {
                // Taken back unless it runs already.
                if (lastCall_ == call) {
                    // Only a slot that no later call has refilled is cleared.
                    waitingTask_ = nullptr;
                }
                return false;
            }
        }
        wakeups_.wait(seen);
    }
}

void QtUpdateHost::customEvent(QEvent* event) {
    if (event->type() == kWaitingTaskEvent) {
        runWaitingTask();
    }
}

void QtUpdateHost::runWaitingTask() {
    std::function<void()> task;
    std::uint32_t call = 0;
    {
        const std::scoped_lock lock(waitingLock_);
        task = std::move(waitingTask_);
        waitingTask_ = nullptr;
        call = lastCall_;
    }
    if (!task) {
        return; // given up, or run at an earlier wake-up
    }
    task();
    {
        const std::scoped_lock lock(waitingLock_);
        lastEnded_ = call;
    }
    wakeups_.fetch_add(1);
    wakeups_.notify_all();
}

void QtUpdateHost::runAfter(double seconds, std::function<void()> task) {
    runAfterClockSeconds(*this, clock_, seconds, std::move(task));
}

std::unique_ptr<RepeatingTimer> QtUpdateHost::repeatEvery(double seconds, std::function<void()> task) {
    return std::make_unique<QtRepeatingTimer>(*this, timerInterval(clock_, seconds), std::move(task));
}

} // namespace tov
