/*
 * Runs one stage body at a time on a std::thread, with a stop flag and a shared wakeup counter
 * that lets the stage block until a call posted to the main thread has run.
 */
#include "update/StageThread.h"

#include "app/MainThread.h"

#include <QObject>
#include <QThread>
#include <memory>

namespace tov {

StageThread::~StageThread() {
    stop();
}

void StageThread::start(std::function<void()> body) {
    // Assigning to a std::thread that is still joinable would call std::terminate, so the previous
    // stage is joined first.
    if (thread_.joinable()) {
        thread_.join();
    }
    // Cleared before the new thread exists, so a stop meant for the last stage cannot end this one
    // at once.
    stopRequested_.store(false);
    thread_ = std::thread(std::move(body));
}

void StageThread::stop() {
    stopRequested_.store(true);
    wakeups_->wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool StageThread::runOnMainThreadAndWait(QObject& receiver, std::function<void()> function) {
    if (QThread::currentThread() == receiver.thread()) {
        function();
        return true;
    }
    // Shared with the posted call, which may outlive this wait when the stage gives up.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The posted call captures the shared Wakeups and flag, not this, so it stays valid if the
    // StageThread is gone.
    postToMainThread(receiver, [wakeups = wakeups_, done, function = std::move(function)] {
        function();
        done->store(true);
        wakeups->wake();
    });
    for (;;) {
        // The count is read before both checks, so a wake between a check and the wait changes it
        // and wait(seen) returns at once instead of sleeping.
        const std::uint32_t seen = wakeups_->count.load();
        if (done->load()) {
            return true;
        }
        if (stopRequested_.load()) {
            return false;
        }
        wakeups_->count.wait(seen);
    }
}

} // namespace tov
