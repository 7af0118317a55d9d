#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace tov {

// A timer made by the host; it stops when it is destroyed.
class RepeatingTimer {
public:
    RepeatingTimer() = default;
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    virtual ~RepeatingTimer() = default;
};

// What an update needs from the thread that owns it (the UI thread): hand-offs from its worker
// and timers on the update's clock. The window's host runs on Qt's event loop; tests run one
// of their own.
class UpdateHost {
public:
    UpdateHost() = default;
    UpdateHost(const UpdateHost&) = delete;
    UpdateHost& operator=(const UpdateHost&) = delete;
    virtual ~UpdateHost() = default;

    // From the worker: runs the task on the owner's thread later and returns at once.
    virtual void post(std::function<void()> task) = 0;
    // From the worker: runs the task on the owner's thread and returns once it has run; returns
    // false as soon as a stop is requested instead, and the task then never runs unless it has
    // started already. One such task at a time; it runs on the owner's thread after every
    // posted task before it. The hand-off after every block of the transfer: keep it cheap.
    [[nodiscard]] virtual bool runAndWait(std::function<void()> task, std::stop_token stop) = 0;
    // On the owner's thread: runs the task there once the seconds of the clock have passed; the
    // thread goes on serving its events meanwhile.
    virtual void runAfter(double seconds, std::function<void()> task) = 0;
    // On the owner's thread: runs the task there every so many seconds of the clock, the first
    // time one interval from now, until the timer is destroyed.
    [[nodiscard]] virtual std::unique_ptr<RepeatingTimer> repeatEvery(double seconds,
                                                                      std::function<void()> task) = 0;
};

} // namespace tov
