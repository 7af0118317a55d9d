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
        thread_.join();
    }
}

} // namespace tov
