#include "platform/posix/posix_windowing.h"

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

namespace {

WindowManager& Manager() { return WindowManager::Instance(); }

posix::WindowHandle Native(platform::WindowHandle window) {
    return static_cast<posix::WindowHandle>(window);
}
platform::WindowHandle Logic(posix::WindowHandle window) { return platform::WindowHandle{window}; }

Message ToMessage(const WindowMessage& m) {
    return {Native(m.window), m.message, m.wParam, m.lParam, m.time, {m.x, m.y}};
}
WindowMessage FromMessage(const Message& m) {
    return {Logic(m.hwnd), m.message, m.wParam, m.lParam, m.time, m.point.x, m.point.y};
}

}  // namespace

std::int32_t PosixWindowing::LastError() { return ThreadLastError(); }

std::uint16_t PosixWindowing::RegisterClass(const char* name, std::uint32_t style,
                                            platform::WindowProcedure procedure) {
    WindowClass windowClass;
    windowClass.style = style;
    // The manager calls procedures with its own handle type, which has the
    // representation of the logic's.
    windowClass.procedure = reinterpret_cast<posix::WindowProcedure>(
        reinterpret_cast<void (*)()>(procedure));
    windowClass.name = name != nullptr ? name : "";
    return Manager().RegisterClass(windowClass);
}

bool PosixWindowing::UnregisterClass(const char* name) {
    return Manager().UnregisterClass(name != nullptr ? name : "");
}

platform::WindowHandle PosixWindowing::CreateWindowEx(std::uint32_t exStyle, const char* className,
                                                      const char* title, std::uint32_t style,
                                                      std::int32_t x, std::int32_t y,
                                                      std::int32_t width, std::int32_t height,
                                                      platform::WindowHandle parent, void* param) {
    return Logic(Manager().CreateWindowEx(exStyle, className != nullptr ? className : "", title,
                                          style, x, y, width, height, Native(parent), 0, 0, param));
}

bool PosixWindowing::DestroyWindow(platform::WindowHandle window) {
    return Manager().DestroyWindow(Native(window));
}

std::intptr_t PosixWindowing::DefWindowProc(platform::WindowHandle window, std::uint32_t message,
                                            std::uintptr_t wParam, std::intptr_t lParam) {
    return Manager().DefWindowProc(Native(window), message, wParam, lParam);
}

std::intptr_t PosixWindowing::SetWindowUserData(platform::WindowHandle window, std::intptr_t value) {
    return Manager().SetWindowLongPtr(Native(window), gwl::kUserData, value);
}

std::intptr_t PosixWindowing::GetWindowUserData(platform::WindowHandle window) {
    return Manager().GetWindowLongPtr(Native(window), gwl::kUserData);
}

bool PosixWindowing::SetWindowPos(platform::WindowHandle window, platform::WindowHandle insertAfter,
                                  std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::uint32_t flags) {
    return Manager().SetWindowPos(Native(window), Native(insertAfter), x, y, width, height, flags);
}

platform::WindowHandle PosixWindowing::GetParent(platform::WindowHandle window) {
    return Logic(Manager().GetParent(Native(window)));
}

bool PosixWindowing::ClientToScreen(platform::WindowHandle window, ScreenPoint& point) {
    Point p{point.x, point.y};
    if (!Manager().ClientToScreen(Native(window), p)) return false;
    point = {p.x, p.y};
    return true;
}

bool PosixWindowing::ScreenToClient(platform::WindowHandle window, ScreenPoint& point) {
    Point p{point.x, point.y};
    if (!Manager().ScreenToClient(Native(window), p)) return false;
    point = {p.x, p.y};
    return true;
}

std::intptr_t PosixWindowing::SendMessage(platform::WindowHandle window, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
    return Manager().SendMessage(Native(window), message, wParam, lParam);
}

bool PosixWindowing::PostMessage(platform::WindowHandle window, std::uint32_t message,
                                 std::uintptr_t wParam, std::intptr_t lParam) {
    return Manager().PostMessage(Native(window), message, wParam, lParam);
}

bool PosixWindowing::PeekMessage(WindowMessage& message, std::uint32_t removeFlags) {
    Message taken;
    if (!Manager().PeekMessage(taken, 0, 0, 0, removeFlags)) return false;
    message = FromMessage(taken);
    return true;
}

std::int32_t PosixWindowing::GetMessage(WindowMessage& message) {
    Message taken;
    const std::int32_t result = Manager().GetMessage(taken, 0, 0, 0);
    message = FromMessage(taken);
    return result;
}

bool PosixWindowing::TranslateMessage(const WindowMessage& message) {
    return Manager().TranslateMessage(ToMessage(message));
}

std::intptr_t PosixWindowing::DispatchMessage(const WindowMessage& message) {
    return Manager().DispatchMessage(ToMessage(message));
}

void PosixWindowing::PostQuitMessage(std::int32_t exitCode) { Manager().PostQuitMessage(exitCode); }

}  // namespace doz::platform::posix
