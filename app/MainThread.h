#pragma once

#include <functional>

class QObject;

namespace tov {

// Hand-offs from a worker thread to the thread of a receiver (the main thread for every
// widget and page). Both may be called from the receiver's own thread as well.

// Runs the function later on the receiver's thread and returns at once. The call is
// dropped when the receiver has been destroyed before it runs.
void postToMainThread(QObject& receiver, std::function<void()> function);

// Runs the function on the receiver's thread and returns when it has run; on that thread
// itself it runs at once. The receiver's thread must not be waiting for the caller.
void runOnMainThreadAndWait(QObject& receiver, const std::function<void()>& function);

} // namespace tov
