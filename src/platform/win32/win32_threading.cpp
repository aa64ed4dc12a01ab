#include "platform/win32/win32_threading.h"

#include "platform/win32/native_handles.h"
#include "platform/win32/win32_api.h"

namespace doz::platform::win32 {

std::int32_t Win32Threading::LastError() { return static_cast<std::int32_t>(::GetLastError()); }

EventHandle Win32Threading::CreateEvent(bool manualReset, bool initiallySignalled) {
    return EventFromNative(::CreateEventA(nullptr, manualReset ? TRUE : FALSE,
                                          initiallySignalled ? TRUE : FALSE, nullptr));
}

bool Win32Threading::SetEvent(EventHandle event) { return ::SetEvent(ToNative(event)) != FALSE; }

bool Win32Threading::ResetEvent(EventHandle event) {
    return ::ResetEvent(ToNative(event)) != FALSE;
}

bool Win32Threading::CloseEvent(EventHandle event) {
    return ::CloseHandle(ToNative(event)) != FALSE;
}

std::uint32_t Win32Threading::WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) {
    return ::WaitForSingleObject(ToNative(event), timeoutMs);
}

std::uint32_t Win32Threading::MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                              std::uint32_t wakeMask) {
    // Only the bits that the Windows 95 family knows are passed on: the
    // library's "any input" mask carries QS_RAWINPUT too, which no input the
    // library waits for needs, and which systems before Windows XP may refuse
    // (Windows 2000 fails the call with it).
    HANDLE handles[1] = {ToNative(event)};
    return ::MsgWaitForMultipleObjects(1, handles, FALSE, timeoutMs,
                                       wakeMask & kWindows95WakeBits);
}

void Win32Threading::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t Win32Threading::GetCurrentThreadId() { return ::GetCurrentThreadId(); }

}  // namespace doz::platform::win32
