/*
 * Keeps one loop per thread, keyed by thread id and guarded by one mutex; each loop maps added
 * sources to interfaces and queues posted completions. run on that thread hands out completions
 * whose interface has a source there, and loops that are not running and hold nothing are erased.
 */
#include "ThreadEventLoops.h"

#include <algorithm>

namespace tov {

ThreadEventLoops::Loop& ThreadEventLoops::currentLoop() {
    return loops_[std::this_thread::get_id()];
}

void ThreadEventLoops::pruneIfIdle(std::thread::id thread) {
    const auto found = loops_.find(thread);
    if (found != loops_.end() && !found->second.running && found->second.sources.empty() &&
        found->second.pending.empty()) {
        loops_.erase(found);
    }
}

bool ThreadEventLoops::deliverable(const Loop& loop, const Completion& completion) {
    return std::any_of(loop.sources.begin(), loop.sources.end(),
                       [&](const auto& source) { return source.second == completion.interface; });
}

void ThreadEventLoops::addSource(UsbRef source, UsbRef interface) {
    std::lock_guard lock(mutex_);
    currentLoop().sources[source] = interface;
}

void ThreadEventLoops::removeSource(UsbRef source) {
    std::lock_guard lock(mutex_);
    currentLoop().sources.erase(source);
    pruneIfIdle(std::this_thread::get_id());
}

void ThreadEventLoops::forgetSource(UsbRef source) {
    std::lock_guard lock(mutex_);
    for (auto loop = loops_.begin(); loop != loops_.end();) {
        loop->second.sources.erase(source);
        const auto thread = loop->first;
        // The iterator is advanced before pruning because pruneIfIdle may erase the entry it
        // points at.
        ++loop;
        pruneIfIdle(thread);
    }
}

void ThreadEventLoops::forgetInterface(UsbRef interface) {
    std::lock_guard lock(mutex_);
    for (auto loop = loops_.begin(); loop != loops_.end();) {
        std::erase_if(loop->second.pending, [&](const Completion& c) { return c.interface == interface; });
        std::erase_if(loop->second.sources, [&](const auto& source) { return source.second == interface; });
        const auto thread = loop->first;
        ++loop;
        pruneIfIdle(thread);
    }
}

void ThreadEventLoops::post(const Completion& completion) {
    std::lock_guard lock(mutex_);
    currentLoop().pending.push_back(completion);
}

void ThreadEventLoops::run() {
    std::unique_lock lock(mutex_);
    Loop& loop = currentLoop(); // stays in the map while running
    // A call from inside a callback on this thread returns at once rather than delivering from a
    // second level.
    if (loop.running) {
        return;
    }
    loop.running = true;
    while (!loop.stopRequested) {
        // Completions without a source for their interface stay queued and are skipped, so one for
        // another interface may be delivered first.
        const auto next = std::find_if(loop.pending.begin(), loop.pending.end(),
                                       [&](const Completion& c) { return deliverable(loop, c); });
        if (next == loop.pending.end()) {
            break;
        }
        const Completion completion = *next;
        loop.pending.erase(next);
        // The mutex is released during the callback so that it can post, stop, or add and remove
        // sources without deadlocking.
        lock.unlock();
        completion.callback(completion.context, completion.result, completion.count);
        lock.lock();
    }
    // Clearing stopRequested means a stop ends only the run it was made in.
    loop.running = false;
    loop.stopRequested = false;
    pruneIfIdle(std::this_thread::get_id());
}

void ThreadEventLoops::stop() {
    std::lock_guard lock(mutex_);
    const auto found = loops_.find(std::this_thread::get_id());
    if (found != loops_.end() && found->second.running) {
        found->second.stopRequested = true;
    }
}

} // namespace tov
