// Event objects and waits over the real KERNEL32 and USER32 calls.
#pragma once

#include "platform/threading.h"

namespace doz::platform::win32 {

class Win32Threading final : public Threading {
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
};

// The wake-mask bits that the Windows 95 family knows: QS_KEY, QS_MOUSEMOVE,
// QS_MOUSEBUTTON, QS_POSTMESSAGE, QS_TIMER, QS_PAINT, QS_SENDMESSAGE and
// QS_HOTKEY (together QS_ALLINPUT there). Later systems added bits above
// these (QS_RAWINPUT, 0x400, from Windows XP).
inline constexpr std::uint32_t kWindows95WakeBits = 0x00FF;

}  // namespace doz::platform::win32
