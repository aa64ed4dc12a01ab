#include "platform/win32/win32_windowing.h"

#include "platform/win32/native_handles.h"
#include "platform/win32/win32_api.h"

namespace doz::platform::win32 {
namespace {

// The two procedure types differ only in how they name the same 32-bit
// arguments (handle values as enumerations, not pointers); the calling
// convention is the system's. The detour through a plain function pointer
// type is the conversion the language allows between them.
WNDPROC ToNative(WindowProcedure procedure) {
    return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(procedure));
}

MSG ToNative(const WindowMessage& message) {
    MSG native{};
    native.hwnd = win32::ToNative(message.window);
    native.message = message.message;
    native.wParam = message.wParam;
    native.lParam = message.lParam;
    native.time = message.time;
    native.pt.x = message.x;
    native.pt.y = message.y;
    return native;
}

WindowMessage FromNative(const MSG& native) {
    return WindowMessage{win32::FromNative(native.hwnd), native.message, native.wParam,
                         native.lParam, static_cast<std::uint32_t>(native.time),
                         static_cast<std::int32_t>(native.pt.x),
                         static_cast<std::int32_t>(native.pt.y)};
}

}  // namespace

std::int32_t Win32Windowing::LastError() { return static_cast<std::int32_t>(::GetLastError()); }

std::uint16_t Win32Windowing::RegisterClass(const char* name, std::uint32_t style,
                                            WindowProcedure procedure) {
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = ToNative(procedure);
    windowClass.hInstance = ThisModule();
    windowClass.lpszClassName = name;
    return ::RegisterClassA(&windowClass);
}

bool Win32Windowing::UnregisterClass(const char* name) {
    return ::UnregisterClassA(name, ThisModule()) != FALSE;
}

WindowHandle Win32Windowing::CreateWindowEx(std::uint32_t exStyle, const char* className,
                                            const char* title, std::uint32_t style,
                                            std::int32_t x, std::int32_t y, std::int32_t width,
                                            std::int32_t height, WindowHandle parent,
                                            void* param) {
    return win32::FromNative(::CreateWindowExA(exStyle, className, title, style, x, y, width,
                                               height, win32::ToNative(parent), nullptr,
                                               ThisModule(), param));
}

bool Win32Windowing::DestroyWindow(WindowHandle window) {
    return ::DestroyWindow(win32::ToNative(window)) != FALSE;
}

std::intptr_t Win32Windowing::DefWindowProc(WindowHandle window, std::uint32_t message,
                                            std::uintptr_t wParam, std::intptr_t lParam) {
    return ::DefWindowProcA(win32::ToNative(window), message, wParam, lParam);
}

// SetWindowLongA and GetWindowLongA: the pointer-sized forms are the same
// functions on a 32-bit system, and Windows 95 has only these names.
std::intptr_t Win32Windowing::SetWindowUserData(WindowHandle window, std::intptr_t value) {
    return ::SetWindowLongA(win32::ToNative(window), GWL_USERDATA, static_cast<LONG>(value));
}

std::intptr_t Win32Windowing::GetWindowUserData(WindowHandle window) {
    return ::GetWindowLongA(win32::ToNative(window), GWL_USERDATA);
}

bool Win32Windowing::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                  std::int32_t y, std::int32_t width, std::int32_t height,
                                  std::uint32_t flags) {
    return ::SetWindowPos(win32::ToNative(window), win32::ToNative(insertAfter), x, y, width,
                          height, flags) != FALSE;
}

WindowHandle Win32Windowing::GetParent(WindowHandle window) {
    return win32::FromNative(::GetParent(win32::ToNative(window)));
}

bool Win32Windowing::ClientToScreen(WindowHandle window, ScreenPoint& point) {
    POINT native{point.x, point.y};
    if (::ClientToScreen(win32::ToNative(window), &native) == FALSE) return false;
    point = ScreenPoint{native.x, native.y};
    return true;
}

bool Win32Windowing::ScreenToClient(WindowHandle window, ScreenPoint& point) {
    POINT native{point.x, point.y};
    if (::ScreenToClient(win32::ToNative(window), &native) == FALSE) return false;
    point = ScreenPoint{native.x, native.y};
    return true;
}

std::intptr_t Win32Windowing::SendMessage(WindowHandle window, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
    return ::SendMessageA(win32::ToNative(window), message, wParam, lParam);
}

bool Win32Windowing::PostMessage(WindowHandle window, std::uint32_t message,
                                 std::uintptr_t wParam, std::intptr_t lParam) {
    return ::PostMessageA(win32::ToNative(window), message, wParam, lParam) != FALSE;
}

bool Win32Windowing::PeekMessage(WindowMessage& message, std::uint32_t removeFlags) {
    MSG native{};
    if (::PeekMessageA(&native, nullptr, 0, 0, removeFlags) == FALSE) return false;
    message = FromNative(native);
    return true;
}

std::int32_t Win32Windowing::GetMessage(WindowMessage& message) {
    MSG native{};
    const BOOL result = ::GetMessageA(&native, nullptr, 0, 0);
    if (result == -1) return -1;
    message = FromNative(native);
    return result == 0 ? 0 : 1;
}

bool Win32Windowing::TranslateMessage(const WindowMessage& message) {
    const MSG native = ToNative(message);
    return ::TranslateMessage(&native) != FALSE;
}

std::intptr_t Win32Windowing::DispatchMessage(const WindowMessage& message) {
    const MSG native = ToNative(message);
    return ::DispatchMessageA(&native);
}

void Win32Windowing::PostQuitMessage(std::int32_t exitCode) { ::PostQuitMessage(exitCode); }

}  // namespace doz::platform::win32
