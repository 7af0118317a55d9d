/*
 * Hands functions to a receiver's thread through Qt's queued invocations, either returning at once
 * or waiting for the run.
 */
#include "app/MainThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace tov {

void postToMainThread(QObject& receiver, std::function<void()> function) {
    QMetaObject::invokeMethod(&receiver, std::move(function), Qt::QueuedConnection);
}

void runOnMainThreadAndWait(QObject& receiver, const std::function<void()>& function) {
    // Running inline on the receiver's own thread avoids the deadlock a blocking queued call would
    // cause there.
    if (QThread::currentThread() == receiver.thread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(&receiver, function, Qt::BlockingQueuedConnection);
}

} // namespace tov
