#pragma once

#include "link/UsbPlatform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tov {

// The per-thread event loops of the platform. Transfers run on the thread that starts them and
// post their completion to that thread; its loop delivers a completion once the event source
// of the transfer's interface has been added to it, in the order the transfers finished.
class ThreadEventLoops {
public:
    struct Completion {
        UsbRef interface = 0;
        UsbCompletion callback = nullptr;
        void* context = nullptr;
        UsbReturn result = kUsbSuccess;
        std::uint32_t count = 0;
    };

    void addSource(UsbRef source, UsbRef interface);
    void removeSource(UsbRef source);
    // The source is gone: out of every loop.
    void forgetSource(UsbRef source);
    // The interface is gone: its completions will never be delivered.
    void forgetInterface(UsbRef interface);
    void post(const Completion& completion);
    // Delivers the calling thread's deliverable completions until one of them calls stop(); returns
    // as well when none is left, since no completion can arrive for a thread that is waiting.
    void run();
    void stop();

private:
    struct Loop {
        std::map<UsbRef, UsbRef> sources; // source -> interface
        std::deque<Completion> pending;
        bool running = false;
        bool stopRequested = false;
    };

    [[nodiscard]] Loop& currentLoop();
    void pruneIfIdle(std::thread::id thread);
    [[nodiscard]] static bool deliverable(const Loop& loop, const Completion& completion);

    std::mutex mutex_;
    std::map<std::thread::id, Loop> loops_;
};

} // namespace tov
