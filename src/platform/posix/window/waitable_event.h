// An event object (CreateEvent, SetEvent, ResetEvent, WaitForSingleObject)
// that a thread can also wait for together with its message queue
// (WindowManager::MsgWaitForMultipleObjects).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace doz::platform::posix {

// Told when an event it waits for is set. Lives in a shared_ptr, so that a
// waiter that goes away while an event is being set is simply skipped.
class EventWaiter {
public:
    virtual void EventSignalled() = 0;

protected:
    ~EventWaiter() = default;
};

class WaitableEvent {
public:
    // A manual-reset event stays signalled until Reset; an auto-reset one
    // lets one satisfied wait through and becomes non-signalled again.
    WaitableEvent(bool manualReset, bool initiallySignalled);
    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    void Set();
    void Reset();

    // Waits until the event is signalled or `timeoutMs` passes (kInfinite:
    // no limit); true when signalled.
    bool Wait(std::uint32_t timeoutMs);

    // Takes the event if it is signalled, without waiting.
    bool TryAcquire();

    void AddWaiter(const std::weak_ptr<EventWaiter>& waiter);
    void RemoveWaiter(const EventWaiter* waiter);

private:
    bool AcquireLocked();

    const bool manualReset_;
    bool signalled_;
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<std::weak_ptr<EventWaiter>> waiters_;
};

}  // namespace doz::platform::posix
