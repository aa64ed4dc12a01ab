// One thread's message queue: the messages posted to it and to its windows,
// the messages other threads are sending it and waiting for, its quit
// request and the windows it owns. Every field is guarded by the window
// manager's lock, which `wakeUp` waits with.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/window/waitable_event.h"
#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

class ThreadQueue;

// Work that another thread waits for: a sent message, or an operation that
// must run on the thread that owns a window.
struct SentWork {
    std::function<std::intptr_t()> work;
    std::intptr_t result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

class ThreadQueue final : public EventWaiter {
public:
    ThreadQueue(ThreadId id, std::mutex& managerLock) : id(id), managerLock_(managerLock) {}

    // Wakes the thread if it waits; the caller holds the manager's lock.
    void Wake() { wakeUp.notify_all(); }

    // An event that the thread waits for was set.
    void EventSignalled() override {
        std::lock_guard lock(managerLock_);
        Wake();
    }

    const ThreadId id;
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentWork>> sent;
    bool quitRequested = false;
    std::int32_t quitCode = 0;
    // Set when a message is posted, a quit is requested or a window is
    // invalidated; cleared when the thread looks at its queue (the "new
    // input" that WaitMessage waits for).
    bool newInput = false;
    bool ended = false;
    std::vector<WindowHandle> windows;  // in creation order
    std::condition_variable wakeUp;

private:
    std::mutex& managerLock_;
};

}  // namespace doz::platform::posix
