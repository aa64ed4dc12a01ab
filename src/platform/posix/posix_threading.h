// Threading over the window manager's events and waits.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/posix/window/waitable_event.h"
#include "platform/threading.h"

namespace doz::platform::posix {

class PosixThreading final : public platform::Threading {
public:
    std::int32_t LastError() override;
    EventHandle CreateEvent(bool manualReset, bool initiallySignalled) override;
    bool SetEvent(EventHandle event) override;
    bool ResetEvent(EventHandle event) override;
    bool CloseEvent(EventHandle event) override;
    std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) override;
    std::uint32_t MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                  std::uint32_t wakeMask) override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t GetCurrentThreadId() override;

private:
    // The event of a handle, kept alive for the length of a wait even when
    // another thread closes the handle meanwhile; null (and
    // ERROR_INVALID_HANDLE) for an unknown handle.
    std::shared_ptr<WaitableEvent> Find(EventHandle event);

    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WaitableEvent>> events_;
    std::uintptr_t nextHandle_ = 0x4000;  // handles are never reused
};

}  // namespace doz::platform::posix
