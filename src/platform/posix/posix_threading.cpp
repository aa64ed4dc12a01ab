#include "platform/posix/posix_threading.h"

#include <chrono>
#include <thread>

#include "platform/error_codes.h"
#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/thread_id.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

std::int32_t PosixThreading::LastError() { return ThreadLastError(); }

EventHandle PosixThreading::CreateEvent(bool manualReset, bool initiallySignalled) {
    auto event = std::make_shared<WaitableEvent>(manualReset, initiallySignalled);
    std::lock_guard guard(mutex_);
    nextHandle_ += 4;
    events_.emplace(nextHandle_, std::move(event));
    return EventHandle{nextHandle_};
}

std::shared_ptr<WaitableEvent> PosixThreading::Find(EventHandle event) {
    std::lock_guard guard(mutex_);
    const auto it = events_.find(static_cast<std::uintptr_t>(event));
    if (it == events_.end()) {
        SetThreadLastError(::doz::platform::error::kInvalidHandle);
        return nullptr;
    }
    return it->second;
}

bool PosixThreading::SetEvent(EventHandle event) {
    const auto found = Find(event);
    if (found) found->Set();
    return found != nullptr;
}

bool PosixThreading::ResetEvent(EventHandle event) {
    const auto found = Find(event);
    if (found) found->Reset();
    return found != nullptr;
}

bool PosixThreading::CloseEvent(EventHandle event) {
    std::lock_guard guard(mutex_);
    if (events_.erase(static_cast<std::uintptr_t>(event)) == 0) {
        SetThreadLastError(::doz::platform::error::kInvalidHandle);
        return false;
    }
    return true;
}

std::uint32_t PosixThreading::WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) {
    const auto found = Find(event);
    if (!found) return platform::kWaitFailed;
    return found->Wait(timeoutMs) ? platform::kWaitObject0 : platform::kWaitTimeout;
}

// The manager's wait takes any input as QS_ALLINPUT does; that is the only
// mask the logic passes.
std::uint32_t PosixThreading::MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                              std::uint32_t) {
    const auto found = Find(event);
    if (!found) return platform::kWaitFailed;
    WaitableEvent* events[] = {found.get()};
    return WindowManager::Instance().MsgWaitForMultipleObjects(events, timeoutMs);
}

void PosixThreading::Sleep(std::uint32_t milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

std::uint32_t PosixThreading::GetCurrentThreadId() { return CurrentThreadId(); }

}  // namespace doz::platform::posix
