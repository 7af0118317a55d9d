/*
 * Tests a host that runs tasks on its own Qt thread: post queues a task, runAndWait queues one and
 * blocks the caller until it has run or a stop is requested, and runAfter and repeatEvery schedule
 * tasks on a clock. The fixture's clock runs a thousand times faster than real time, so seconds of
 * the clock are milliseconds of waiting. Tasks run only while the test's thread serves events
 * through qWaitFor, qWait or an event loop, so tests that leave it idle show that nothing runs
 * inside a call and that a stop or the host's destruction drops queued work.
 */
#include "qtcore/QtUpdateHost.h"

#include "link/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace tov {
namespace {

// Real milliseconds any wait may take; reached only when a test fails.
constexpr int kPatienceMs = 60000;

class QtUpdateHostTest : public ::testing::Test {
protected:
    ScaledClock clock{1000.0};
    // Created on the test's thread, so host->thread() is the thread that qWaitFor serves.
    std::unique_ptr<QtUpdateHost> host = std::make_unique<QtUpdateHost>(clock);
};

TEST_F(QtUpdateHostTest, APostedTaskRunsLaterOnTheHostsThread) {
    std::atomic<bool> ran = false;
    std::atomic<bool> onHostThread = false;
    // Posted from another thread than the host's.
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
        // A default stop_token can never be stopped, so the wait ends only once the task has run.
        const bool ran = host->runAndWait(
            [&] {
                EXPECT_EQ(QThread::currentThread(), host->thread());
                value = 42;
            },
            std::stop_token());
        // value is plain, written on the host's thread; the worker reads it only after the wait
        // has returned true.
        ranAndSawValue = ran && value == 42;
        workerDone = true;
    });
    // The test's thread must serve events while the worker waits, or the task could never run.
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
    // A wait ended by a stop returns false.
    EXPECT_FALSE(result);
}

TEST_F(QtUpdateHostTest, ATaskGivenUpBeforeItRanNeverRuns) {
    std::stop_source stop;
    std::atomic<bool> ran = false;
    std::thread worker([&] { EXPECT_FALSE(host->runAndWait([&] { ran = true; }, stop.get_token())); });
    QThread::msleep(20);
    stop.request_stop();
    worker.join();
    // Serving posted events and waiting 20 ms more gives a task still queued every chance to run.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

TEST_F(QtUpdateHostTest, WaitsInARowEachRunOnceInTurnOnTheHostsThread) {
    // Each of 2000 waits in a row must return with exactly its own task done.
    constexpr int kWaits = 2000;
    std::vector<int> ran;
    std::atomic<bool> allOnHostThread = true;
    QEventLoop loop;
    // Ends the loop with 1 should the waits outlast the patience.
    QTimer::singleShot(kPatienceMs, &loop, [&] { loop.exit(1); });
    std::thread worker([&] {
        for (int i = 0; i < kWaits; ++i) {
            const bool returned = host->runAndWait(
                [&, i] {
                    // ran is a plain vector grown on the host's thread and read by the worker
                    // after each wait.
                    allOnHostThread = allOnHostThread && QThread::currentThread() == host->thread();
                    ran.push_back(i);
                },
                std::stop_token());
            // The worker may look at what the task did once the wait returns.
            if (!returned || ran.size() != static_cast<std::size_t>(i + 1)) {
                ADD_FAILURE() << "wait " << i << " returned before its task ran";
                break;
            }
        }
        // Queued, so the loop is ended from its own thread with 0.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(loop.exec(), 0) << "the waits did not end in time";
    worker.join();
    EXPECT_TRUE(allOnHostThread);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kWaits));
    for (int i = 0; i < kWaits; ++i) {
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    }
}

// The task of a worker that gave up runs on while the next worker hands over its own: the end
// of the first is not taken for the end of the second.
TEST_F(QtUpdateHostTest, TheEndOfATaskGivenUpWhileItRanIsNotTheEndOfTheNext) {
    std::stop_source firstStop;
    std::atomic<bool> firstReturned = false;
    std::atomic<bool> secondRan = false;
    std::atomic<bool> secondSawItsTask = false;
    std::atomic<bool> secondDone = false;
    std::thread second;
    std::thread first([&] {
        const bool ran = host->runAndWait(
            [&] {
                // The first task stops its own wait and lets its worker return false, then starts
                // a second worker and runs on 20 ms while that one waits; the second wait must end
                // only when its own task has set secondRan.
                firstStop.request_stop();
                while (!firstReturned) {
                    QThread::msleep(1);
                }
                second = std::thread([&] {
                    const bool returned = host->runAndWait([&] { secondRan = true; }, std::stop_token());
                    secondSawItsTask = returned && secondRan;
                    secondDone = true;
                });
                QThread::msleep(20); // the second worker waits meanwhile
            },
            firstStop.get_token());
        EXPECT_FALSE(ran);
        firstReturned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondDone.load(); }, kPatienceMs));
    first.join();
    second.join();
    EXPECT_TRUE(secondSawItsTask);
}

// On the host's thread the task runs inside the call, with no turn of the event loop, and true is
// returned.
TEST_F(QtUpdateHostTest, OnTheHostsThreadAWaitingTaskRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(host->runAndWait([&] { ran = true; }, std::stop_token()));
    EXPECT_TRUE(ran);
}

TEST_F(QtUpdateHostTest, TasksAndTimersAreDroppedWhenTheHostIsGone) {
    bool ran = false;
    host->post([&] { ran = true; });
    // 0.001 clock seconds is a microsecond of real time.
    host->runAfter(0.001, [&] { ran = true; });
    host.reset();
    QTest::qWait(20);
    // qWait serves events and sendPostedEvents flushes any left, so a task or timer surviving the
    // host would run before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

TEST_F(QtUpdateHostTest, ATaskDueAtOnceRunsAfterTheCallNotInsideIt) {
    bool ran = false;
    // A delay of zero still goes through the event loop.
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
    // The caller owns the returned timer; destroying it stops the ticks, as checked below.
    std::unique_ptr<RepeatingTimer> timer = host->repeatEvery(0.5, [&] { ++ticks; });
    // Three ticks of 0.5 s take 1.5 clock seconds, so both conditions come within a few real
    // milliseconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranAt > 0.0 && ticks >= 3; }, kPatienceMs));
    // The task runs no earlier than its delay, though it may run later.
    EXPECT_GE(ranAt - started, 2.0);
    timer.reset();
    const int ticksWhenStopped = ticks;
    // 20 real ms are 20 clock seconds, forty ticks had the timer gone on.
    QTest::qWait(20);
    EXPECT_EQ(ticks, ticksWhenStopped) << "a destroyed timer went on";
}

} // namespace
} // namespace tov
