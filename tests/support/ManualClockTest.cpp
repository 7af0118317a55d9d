#include "ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tov {
namespace {

// A thread of the clock's own besides the test's: announced before it starts, signed off when
// it ends, as the update's workers are.
class ClockThread {
public:
    ClockThread(const ManualClock& clock, std::function<void(std::stop_token)> body) : clock_(clock) {
        clock_.beginThread();
        thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) {
            body(stop);
            clock_.endThread();
        });
    }
    void requestStop() { thread_.request_stop(); }
    void join() { thread_.join(); }

private:
    const ManualClock& clock_;
    std::jthread thread_;
};

// Who was where at which time, in the order it happened.
class Log {
public:
    void add(const std::string& who, double seconds) {
        const std::lock_guard lock(mutex_);
        entries_.push_back(who + "@" + std::to_string(seconds));
    }
    [[nodiscard]] std::vector<std::string> entries() const {
        const std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

std::string at(const std::string& who, double seconds) {
    return who + "@" + std::to_string(seconds);
}

TEST(ManualClockTest, ASleepTakesExactlyItsTimeAndNoneIsLostOverMany) {
    const ManualClock clock;
    EXPECT_EQ(clock.now(), 0.0);
    clock.sleepFor(2.5);
    EXPECT_EQ(clock.now(), 2.5);
    for (int pass = 0; pass < 75; ++pass) {
        clock.sleepFor(0.1);
    }
    EXPECT_EQ(clock.now(), 10.0) << "75 sleeps of 0.1 s after 2.5 s";
    clock.sleepFor(0.0);
    clock.sleepFor(-1.0);
    EXPECT_EQ(clock.now(), 10.0) << "no sleep goes back or takes time it was not given";
    EXPECT_FALSE(clock.isStuck());
}

TEST(ManualClockTest, SleepsOfTwoThreadsInterleaveInTheOrderOfTheirDeadlines) {
    const ManualClock clock;
    Log log;
    ClockThread worker(clock, [&](std::stop_token) {
        for (int pass = 0; pass < 3; ++pass) {
            clock.sleepFor(0.3);
            log.add("worker", clock.now());
        }
    });
    for (int pass = 0; pass < 2; ++pass) {
        clock.sleepFor(0.5);
        log.add("test", clock.now());
    }
    // The worker's last deadline is before the test's: it has finished by now.
    worker.join();
    EXPECT_EQ(log.entries(), (std::vector<std::string>{at("worker", 0.3), at("test", 0.5), at("worker", 0.6),
                                                       at("worker", 0.9), at("test", 1.0)}));
    EXPECT_EQ(clock.now(), 1.0);
}

TEST(ManualClockTest, AThreadWaitingForAConditionIsReleasedByAChangeAndTimeStandsStillMeanwhile) {
    const ManualClock clock;
    bool ready = false; // under the clock's lock
    double releasedAt = -1.0;
    bool released = false;
    ClockThread worker(clock, [&](std::stop_token) {
        released = clock.waitUntil([&ready] { return ready; }, std::nullopt);
        releasedAt = clock.now();
    });
    // The worker waits without a deadline, so only the test's sleep moves the clock.
    clock.sleepFor(3.0);
    EXPECT_EQ(clock.now(), 3.0);
    clock.change([&ready] { ready = true; });
    worker.join();
    EXPECT_TRUE(released);
    EXPECT_EQ(releasedAt, 3.0);
    EXPECT_FALSE(clock.isStuck());
}

TEST(ManualClockTest, WaitsReturnStuckWhenEveryThreadWaitsAndNothingIsDue) {
    const ManualClock clock;
    std::optional<bool> workerReleased;
    ClockThread worker(clock, [&](std::stop_token) {
        workerReleased = clock.waitUntil([] { return false; }, std::nullopt);
    });
    clock.sleepFor(1.0);
    // Nobody will ever make this true, and nobody waits for a time.
    EXPECT_FALSE(clock.waitUntil([] { return false; }, std::nullopt));
    worker.join();
    EXPECT_EQ(workerReleased, false);
    EXPECT_TRUE(clock.isStuck());
    EXPECT_EQ(clock.now(), 1.0);
    // Once stuck, a wait no longer blocks anyone.
    EXPECT_FALSE(clock.waitUntil([] { return false; }, 5.0));
}

TEST(ManualClockTest, AStopRequestEndsASleepAtOnce) {
    const ManualClock clock;
    bool finished = false; // under the clock's lock
    double wokeAt = -1.0;
    ClockThread worker(clock, [&](std::stop_token stop) {
        clock.sleepFor(100.0, stop);
        wokeAt = clock.now();
        clock.change([&finished] { finished = true; });
    });
    clock.sleepFor(1.0);
    worker.requestStop();
    // Waits through the clock: a sleep that ignored the stop would end at 100 s, not hang.
    EXPECT_TRUE(clock.waitUntil([&finished] { return finished; }, 200.0));
    worker.join();
    EXPECT_EQ(wokeAt, 1.0);
    EXPECT_EQ(clock.now(), 1.0);
}

TEST(ManualClockTest, AWaiterOfEveryMomentSeesEachNewTimeBeforeTheSleeperGoesOn) {
    const ManualClock clock;
    Log log;
    std::atomic<bool> finished = false;
    ClockThread worker(clock, [&](std::stop_token) {
        for (int pass = 0; pass < 3; ++pass) {
            clock.sleepFor(0.25);
            log.add("worker", clock.now());
        }
        finished = true;
        clock.change({});
    });
    while (clock.waitUntil([&finished] { return finished.load(); }, std::nullopt, true) && !finished) {
        log.add("watcher", clock.now());
    }
    worker.join();
    EXPECT_EQ(log.entries(),
              (std::vector<std::string>{at("watcher", 0.25), at("worker", 0.25), at("watcher", 0.5),
                                        at("worker", 0.5), at("watcher", 0.75), at("worker", 0.75)}));
}

} // namespace
} // namespace tov
