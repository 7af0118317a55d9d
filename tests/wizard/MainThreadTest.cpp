/*
 * Checks the two helpers that hand a function to the thread of a QObject. postToMainThread queues
 * the function and returns. runOnMainThreadAndWait blocks the caller until the function has run,
 * or runs it at once when already on that thread. A posted call is dropped if its receiver is
 * destroyed before the queue is served.
 */
#include "app/MainThread.h"

#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace tov {
namespace {

// Generous so that a loaded machine does not fail the tests; a passing run returns long before.
constexpr int kPatienceMs = 60000;

TEST(MainThread, APostedCallRunsLaterOnTheReceiversThread) {
    QObject receiver;
    std::atomic<bool> ran = false;
    std::atomic<bool> onMainThread = false;
    std::thread worker([&] {
        postToMainThread(receiver, [&] {
            onMainThread = QThread::currentThread() == receiver.thread();
            ran = true;
        });
    });
    worker.join();
    // The worker has returned and been joined, yet the call has not run, because nothing has
    // served the main thread's events yet.
    EXPECT_FALSE(ran); // nothing runs until the main thread serves its events
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, kPatienceMs));
    EXPECT_TRUE(onMainThread);
}

TEST(MainThread, AWaitingCallHasRunWhenItReturns) {
    QObject receiver;
    int value = 0;
    std::atomic<bool> workerDone = false;
    std::atomic<bool> sawValue = false;
    std::thread worker([&] {
        runOnMainThreadAndWait(receiver, [&] {
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
            value = 42;
        });
        sawValue = value == 42;
        workerDone = true;
    });
    // The main thread must serve events while the worker blocks; joining first would leave both
    // threads waiting for each other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workerDone.load(); }, kPatienceMs));
    worker.join();
    EXPECT_TRUE(sawValue);
}

TEST(MainThread, OnTheMainThreadAWaitingCallRunsAtOnce) {
    QObject receiver;
    bool ran = false;
    runOnMainThreadAndWait(receiver, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(MainThread, APostedCallIsDroppedWhenItsReceiverIsGone) {
    auto receiver = std::make_unique<QObject>();
    bool ran = false;
    postToMainThread(*receiver, [&] { ran = true; });
    receiver.reset();
    // Both calls flush the queue, so the check sees whether the posted call would ever run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace tov
