#include "qtcore/QtUpdateHost.h"

#include "qtcore/ClockTimer.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace tov {

namespace {

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(QObject& context, std::chrono::milliseconds interval, std::function<void()> task) {
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, &context, std::move(task));
        timer_.start();
    }

private:
    QTimer timer_;
};

// Bumped whenever a waiting worker has something to look at: its task ran, or it is to stop.
struct Wakeup {
    std::atomic<std::uint32_t> count{0};
    std::atomic<bool> done{false};
    void wake() {
        count.fetch_add(1);
        count.notify_all();
    }
};

} // namespace

QtUpdateHost::QtUpdateHost(const Clock& clock) : clock_(clock) {
}

void QtUpdateHost::post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool QtUpdateHost::runAndWait(std::function<void()> task, std::stop_token stop) {
    if (QThread::currentThread() == thread()) {
        task();
        return true;
    }
    // Shared with the posted call, which may outlive this wait when the worker gives up.
    auto wakeup = std::make_shared<Wakeup>();
    const std::stop_callback onStop(stop, [wakeup] { wakeup->wake(); });
    post([wakeup, task = std::move(task)] {
        task();
        wakeup->done.store(true);
        wakeup->wake();
    });
    for (;;) {
        const std::uint32_t seen = wakeup->count.load();
        if (wakeup->done.load()) {
            return true;
        }
        if (stop.stop_requested()) {
            return false;
        }
        wakeup->count.wait(seen);
    }
}

void QtUpdateHost::runAfter(double seconds, std::function<void()> task) {
    runAfterClockSeconds(*this, clock_, seconds, std::move(task));
}

std::unique_ptr<RepeatingTimer> QtUpdateHost::repeatEvery(double seconds, std::function<void()> task) {
    return std::make_unique<QtRepeatingTimer>(*this, timerInterval(clock_, seconds), std::move(task));
}

} // namespace tov
