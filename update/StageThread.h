#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace tov {

// The worker thread of the update stage that runs, one at a time. Its owner (the step-2 page)
// joins the previous stage's thread before it starts the next one, and asks a running stage to
// give up and joins it when it is destroyed, so that no stage outlives the page, the link or the
// models it works with. A stage that has been asked to stop ends at its next check, handing
// nothing on.
class StageThread {
public:
    StageThread() = default;
    StageThread(const StageThread&) = delete;
    StageThread& operator=(const StageThread&) = delete;
    ~StageThread();

    // Starts the body on a new thread once the previous one has ended. Main thread.
    void start(std::function<void()> body);
    // Asks the running stage to give up and waits until it has. Main thread.
    void stop();

    // Whether the running stage is to give up. Stage thread.
    [[nodiscard]] bool stopRequested() const { return stopRequested_.load(); }
    // Runs the function on the receiver's thread and waits until it has run; returns false at
    // once when the stage has been asked to stop (the function may then run later, or never).
    // Stage thread; on the receiver's own thread it runs the function at once.
    bool runOnMainThreadAndWait(QObject& receiver, std::function<void()> function);

private:
    // Bumped whenever a waiting stage has something to look at; shared with the calls it
    // posts, which may run after this object is gone.
    struct Wakeups {
        std::atomic<std::uint32_t> count{0};
        void wake() {
            count.fetch_add(1);
            count.notify_all();
        }
    };

    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::shared_ptr<Wakeups> wakeups_ = std::make_shared<Wakeups>();
};

} // namespace tov
