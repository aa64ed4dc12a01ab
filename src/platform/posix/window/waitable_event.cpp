#include "platform/posix/window/waitable_event.h"

#include <algorithm>
#include <chrono>

#include "platform/posix/window/window_constants.h"

namespace doz::platform::posix {

WaitableEvent::WaitableEvent(bool manualReset, bool initiallySignalled)
    : manualReset_(manualReset), signalled_(initiallySignalled) {}

void WaitableEvent::Set() {
    std::vector<std::weak_ptr<EventWaiter>> waiters;
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        waiters = waiters_;
    }
    signal_.notify_all();
    // Outside the lock: a waiter takes its own lock and then looks at the
    // event again.
    for (const auto& weak : waiters) {
        if (auto waiter = weak.lock()) waiter->EventSignalled();
    }
}

void WaitableEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool WaitableEvent::AcquireLocked() {
    if (!signalled_) return false;
    if (!manualReset_) signalled_ = false;
    return true;
}

bool WaitableEvent::Wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (timeoutMs == kInfinite) {
        signal_.wait(lock, [this] { return signalled_; });
        return AcquireLocked();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!signal_.wait_until(lock, deadline, [this] { return signalled_; })) return false;
    return AcquireLocked();
}

bool WaitableEvent::TryAcquire() {
    std::lock_guard lock(mutex_);
    return AcquireLocked();
}

void WaitableEvent::AddWaiter(const std::weak_ptr<EventWaiter>& waiter) {
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void WaitableEvent::RemoveWaiter(const EventWaiter* waiter) {
    std::lock_guard lock(mutex_);
    std::erase_if(waiters_, [waiter](const std::weak_ptr<EventWaiter>& weak) {
        auto shared = weak.lock();
        return !shared || shared.get() == waiter;
    });
}

}  // namespace doz::platform::posix
