#include "qtcore/QtUpdateHost.h"

#include "link/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace tov {
namespace {

constexpr int kPatienceMs = 60000;

class QtUpdateHostTest : public ::testing::Test {
protected:
    ScaledClock clock{1000.0};
    std::unique_ptr<QtUpdateHost> host = std::make_unique<QtUpdateHost>(clock);
};

TEST_F(QtUpdateHostTest, APostedTaskRunsLaterOnTheHostsThread) {
    std::atomic<bool> ran = false;
    std::atomic<bool> onHostThread = false;
    std::thread worker([&] {
        host->post([&] {
            onHostThread = QThread::currentThread() == host->thread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_FALSE(ran); // nothing runs until the host's thread serves its events
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, kPatienceMs));
    EXPECT_TRUE(onHostThread);
}

TEST_F(QtUpdateHostTest, AWaitingTaskHasRunWhenItReturns) {
    int value = 0;
    std::atomic<bool> workerDone = false;
    std::atomic<bool> ranAndSawValue = false;
    std::thread worker([&] {
        const bool ran = host->runAndWait(
            [&] {
                EXPECT_EQ(QThread::currentThread(), host->thread());
                value = 42;
            },
            std::stop_token());
        ranAndSawValue = ran && value == 42;
        workerDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return workerDone.load(); }, kPatienceMs));
    worker.join();
    EXPECT_TRUE(ranAndSawValue);
}

TEST_F(QtUpdateHostTest, AWaitEndsWithoutTheTaskWhenAStopIsRequested) {
    std::stop_source stop;
    std::atomic<bool> returned = false;
    std::atomic<bool> result = true;
    std::thread worker([&] {
        result = host->runAndWait([] {}, stop.get_token());
        returned = true;
    });
    // The host's thread serves nothing meanwhile, so only the stop can end the wait.
    QThread::msleep(20);
    EXPECT_FALSE(returned);
    stop.request_stop();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(result);
}

TEST_F(QtUpdateHostTest, OnTheHostsThreadAWaitingTaskRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(host->runAndWait([&] { ran = true; }, std::stop_token()));
    EXPECT_TRUE(ran);
}

TEST_F(QtUpdateHostTest, TasksAndTimersAreDroppedWhenTheHostIsGone) {
    bool ran = false;
    host->post([&] { ran = true; });
    host->runAfter(0.001, [&] { ran = true; });
    host.reset();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

TEST_F(QtUpdateHostTest, ATaskDueAtOnceRunsAfterTheCallNotInsideIt) {
    bool ran = false;
    host->runAfter(0.0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kPatienceMs));
}

TEST_F(QtUpdateHostTest, TimersRunOnTheClockWhileTheThreadServesItsEvents) {
    // 2 s of the clock are 2 ms of real time.
    const double started = clock.now();
    double ranAt = 0.0;
    host->runAfter(2.0, [&] { ranAt = clock.now(); });
    int ticks = 0;
    std::unique_ptr<RepeatingTimer> timer = host->repeatEvery(0.5, [&] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranAt > 0.0 && ticks >= 3; }, kPatienceMs));
    EXPECT_GE(ranAt - started, 2.0);
    timer.reset();
    const int ticksWhenStopped = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, ticksWhenStopped) << "a destroyed timer went on";
}

} // namespace
} // namespace tov
