// Taking messages out of the calling thread's queue, dispatching them, and
// waiting for them.
#include <chrono>

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {
namespace {

// Takes the thread off the events' waiter lists when the wait ends.
class EventWaitRegistration {
public:
    EventWaitRegistration(std::span<WaitableEvent* const> events,
                          const std::shared_ptr<ThreadQueue>& waiter)
        : events_(events), waiter_(waiter.get()) {
        for (WaitableEvent* event : events_) event->AddWaiter(waiter);
    }
    EventWaitRegistration(const EventWaitRegistration&) = delete;
    EventWaitRegistration& operator=(const EventWaitRegistration&) = delete;
    ~EventWaitRegistration() {
        for (WaitableEvent* event : events_) event->RemoveWaiter(waiter_);
    }

private:
    std::span<WaitableEvent* const> events_;
    const EventWaiter* waiter_;
};

}  // namespace

bool WindowManager::Matches(const Message& message, const Filter& filter) {
    if (filter.window == kThreadMessagesOnly) {
        if (message.hwnd != 0) return false;
    } else if (filter.window != 0 && message.hwnd != filter.window) {
        return false;
    }
    if (filter.min == 0 && filter.max == 0) return true;
    return message.message >= filter.min && message.message <= filter.max;
}

std::optional<Message> WindowManager::TakeLocked(ThreadQueue& queue, const Filter& filter,
                                                 bool remove) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, filter)) continue;
        Message message = *it;
        if (remove) queue.posted.erase(it);
        return message;
    }
    if (queue.quitRequested) {
        if (remove) queue.quitRequested = false;
        return Message{0, wm::kQuit, static_cast<std::uintptr_t>(queue.quitCode), 0, 0, {}};
    }
    for (WindowHandle handle : queue.windows) {
        const WindowRecord* record = Find(handle);
        if (!record || record->update.IsEmpty() || !VisibleLocked(*record)) continue;
        const Message paint{handle, wm::kPaint, 0, 0, 0, {}};
        if (Matches(paint, filter)) return paint;
    }
    return std::nullopt;
}

bool WindowManager::FilterValid(WindowHandle window) {
    if (window == 0 || window == kThreadMessagesOnly) return true;
    auto self = CurrentQueue();
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    if (record->owner != self) {
        SetThreadLastError(error::kWindowOfOtherThread);
        return false;
    }
    return true;
}

std::optional<Message> WindowManager::Retrieve(const Filter& filter, bool remove, bool wait) {
    auto self = CurrentQueue();
    Lock lock(mutex_);
    for (;;) {
        while (RunOneSent(lock, *self)) {
        }
        self->newInput = false;
        if (auto message = TakeLocked(*self, filter, remove)) return message;
        if (!wait) return std::nullopt;
        self->wakeUp.wait(lock);
    }
}

std::int32_t WindowManager::GetMessage(Message& message, WindowHandle window,
                                       std::uint32_t filterMin, std::uint32_t filterMax) {
    if (!FilterValid(window)) return -1;
    message = *Retrieve({window, filterMin, filterMax}, true, true);
    return message.message == wm::kQuit ? 0 : 1;
}

bool WindowManager::PeekMessage(Message& message, WindowHandle window, std::uint32_t filterMin,
                                std::uint32_t filterMax, std::uint32_t removeFlags) {
    if (!FilterValid(window)) return false;
    auto taken = Retrieve({window, filterMin, filterMax}, (removeFlags & kPmRemove) != 0, false);
    if (!taken) return false;
    message = *taken;
    return true;
}

std::intptr_t WindowManager::DispatchMessage(const Message& message) {
    if (message.hwnd == 0) return 0;
    auto self = CurrentQueue();
    {
        std::lock_guard lock(mutex_);
        const WindowRecord* record = FindOrRefuse(message.hwnd);
        if (!record) return 0;
        if (record->owner != self) {
            SetThreadLastError(error::kWindowOfOtherThread);
            return 0;
        }
    }
    return CallProcedure(message.hwnd, message.message, message.wParam, message.lParam);
}

bool WindowManager::TranslateMessage(const Message&) { return false; }

bool WindowManager::WaitMessage() {
    return MsgWaitForMultipleObjects({}, kInfinite) == kWaitObject0;
}

std::uint32_t WindowManager::MsgWaitForMultipleObjects(std::span<WaitableEvent* const> events,
                                                       std::uint32_t timeoutMs) {
    auto self = CurrentQueue();
    EventWaitRegistration registration(events, self);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Lock lock(mutex_);
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->TryAcquire()) return kWaitObject0 + static_cast<std::uint32_t>(i);
        }
        if (RunOneSent(lock, *self)) continue;
        if (self->newInput) {
            self->newInput = false;
            return kWaitObject0 + static_cast<std::uint32_t>(events.size());
        }
        if (timeoutMs == kInfinite) {
            self->wakeUp.wait(lock);
        } else if (self->wakeUp.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look, so that what came with the deadline is not lost.
            for (std::size_t i = 0; i < events.size(); ++i) {
                if (events[i]->TryAcquire()) return kWaitObject0 + static_cast<std::uint32_t>(i);
            }
            if (self->newInput) {
                self->newInput = false;
                return kWaitObject0 + static_cast<std::uint32_t>(events.size());
            }
            return kWaitTimeout;
        }
    }
}

}  // namespace doz::platform::posix
