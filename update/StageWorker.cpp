#include "update/StageWorker.h"

#include "link/Clock.h"

namespace tov {

void StageWorker::start(std::function<void(std::stop_token)> body) {
    if (thread_.joinable()) {
        thread_.join();
    }
    // Told before the thread exists, so that a clock that moves only while every thread of the
    // update waits never moves on without it.
    clock_.beginThread();
    thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) {
        body(stop);
        clock_.endThread();
    });
}

void StageWorker::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        // The owner does nothing on the clock until the stage has ended, and a stage may be in a
        // wait that a stop does not cut short (a transfer under way): a clock that moves only
        // while every thread waits must not wait for the owner meanwhile.
        clock_.endThread();
        thread_.join();
        clock_.beginThread();
    }
}

} // namespace tov
