// Threads and event objects, with the contract of the KERNEL32 and USER32
// calls of the same names.
#pragma once

#include <cstdint>

#include "platform/service.h"

namespace doz::platform {

enum class EventHandle : std::uintptr_t {};
inline constexpr EventHandle kNoEvent{0};

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;       // INFINITE
inline constexpr std::uint32_t kWaitObject0 = 0x00000000;    // WAIT_OBJECT_0
inline constexpr std::uint32_t kWaitTimeout = 0x00000102;    // WAIT_TIMEOUT
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;     // WAIT_FAILED
inline constexpr std::uint32_t kQueueAllInput = 0x04FF;      // QS_ALLINPUT (Windows 95 value)

class Threading : public Service {
public:
    // CreateEventA without a name or security attributes; kNoEvent on failure.
    virtual EventHandle CreateEvent(bool manualReset, bool initiallySignalled) = 0;
    virtual bool SetEvent(EventHandle event) = 0;
    virtual bool ResetEvent(EventHandle event) = 0;
    virtual bool CloseEvent(EventHandle event) = 0;
    // WaitForSingleObject: kWaitObject0, kWaitTimeout or kWaitFailed.
    virtual std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) = 0;
    // MsgWaitForMultipleObjects for one event, waiting for any one object:
    // kWaitObject0 when the event is signalled, kWaitObject0 + 1 when input
    // of `wakeMask` arrived in the calling thread's queue, kWaitTimeout or
    // kWaitFailed.
    virtual std::uint32_t MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                          std::uint32_t wakeMask) = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetCurrentThreadId() = 0;
};

// The threading of this build.
Threading& DefaultThreading();

}  // namespace doz::platform
