#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace tov {

class Clock;

// The thread of the update stage that runs, one at a time. The previous stage's thread is joined
// before the next one starts, and a running stage is asked to stop and joined when the worker is
// destroyed, so that no stage outlives the job it works on. Owned and used on the UI thread.
class StageWorker {
public:
    explicit StageWorker(const Clock& clock) : clock_(clock) {}
    StageWorker(const StageWorker&) = delete;
    StageWorker& operator=(const StageWorker&) = delete;
    ~StageWorker() { stop(); }

    // Runs the body on a new thread once the previous one has ended.
    void start(std::function<void(std::stop_token)> body);
    // Asks the running stage to give up and waits until it has.
    void stop();

private:
    const Clock& clock_;
    std::jthread thread_;
};

} // namespace tov
