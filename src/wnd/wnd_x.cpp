#include "wnd/wnd_x.h"

#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"

namespace doz::wnd {

using platform::kNoWindow;
using platform::WindowHandle;

namespace {

std::int32_t LowWord(std::intptr_t value) { return std::int16_t(value & 0xFFFF); }
std::int32_t HighWord(std::intptr_t value) { return std::int16_t((value >> 16) & 0xFFFF); }

}  // namespace

CWndX::~CWndX() {
    if (handle_ != kNoWindow) {
        const WindowHandle window = handle_;
        handle_ = kNoWindow;
        windowing_.SetWindowUserData(window, 0);
        windowing_.DestroyWindow(window);
    }
}

bool CWndX::Create() { DOZ_RAISE("CWndXのCreate()が呼ばれました"); }

bool CWndX::Move(std::int32_t x, std::int32_t y) {
    return windowing_.SetWindowPos(handle_, kNoWindow, x, y, 0, 0,
                                   platform::kPositionNoSize | platform::kPositionNoZOrder);
}

bool CWndX::Resize(std::int32_t width, std::int32_t height) {
    return windowing_.SetWindowPos(handle_, kNoWindow, 0, 0, width, height,
                                   platform::kPositionNoMove | platform::kPositionNoZOrder);
}

bool CWndX::SetBounds(std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom) {
    return windowing_.SetWindowPos(handle_, kNoWindow, left, top, right - left, bottom - top,
                                   platform::kPositionNoZOrder);
}

bool CWndX::Destroy() { return handle_ != kNoWindow && windowing_.DestroyWindow(handle_); }

WindowHandle CWndX::CreateNativeWindow(std::uint32_t exStyle, std::uint32_t style, std::int32_t x,
                                       std::int32_t y, std::int32_t width, std::int32_t height,
                                       WindowHandle parent) {
    windowing_.RegisterClass(kWindowClassName, 0, &CWndX::Route);
    // The object is attached at WM_NCCREATE, from the creation parameter.
    return windowing_.CreateWindowEx(exStyle, kWindowClassName, "", style, x, y, width, height,
                                     parent, this);
}

std::intptr_t CWndX::DefaultProc(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    return windowing_.DefWindowProc(handle_, message, wParam, lParam);
}

std::intptr_t CWndX::WindowProc(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
    switch (message) {
    case platform::kMessageKeyDown:
        ForwardKey(message, wParam, lParam);
        return 0;
    case platform::kMessageLButtonDown:
    case platform::kMessageMouseMove:
    case platform::kMessageLButtonUp:
    case platform::kMessageRButtonDown:
    case platform::kMessageRButtonUp:
        ForwardMouse(message, wParam, lParam);
        return 0;
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

void CWndX::PostNcDestroy() {
    // The object lives exactly as long as its native window.
    delete this;
}

// No application main window is ever designated by the library, so every
// window forwards; a window without a parent has no one to tell and
// forwards nothing.
void CWndX::ForwardKey(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const WindowHandle parent = windowing_.GetParent(handle_);
    if (parent == kNoWindow) return;
    // The repeat count and the key flags, rebuilt as they came.
    const std::intptr_t rebuilt =
        std::intptr_t(std::uint32_t(lParam & 0xFFFF) | (std::uint32_t((lParam >> 16) & 0xFFFF) << 16));
    windowing_.SendMessage(parent, message, wParam, rebuilt);
}

void CWndX::ForwardMouse(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const WindowHandle parent = windowing_.GetParent(handle_);
    if (parent == kNoWindow) return;
    platform::ScreenPoint point{LowWord(lParam), HighWord(lParam)};
    windowing_.ClientToScreen(handle_, point);
    windowing_.ScreenToClient(parent, point);
    const std::uint32_t packed =
        (std::uint32_t(point.y) & 0xFFFF) << 16 | (std::uint32_t(point.x) & 0xFFFF);
    windowing_.SendMessage(parent, message, wParam, std::intptr_t(std::int32_t(packed)));
}

std::intptr_t DOZ_PLATFORM_CALLBACK CWndX::Route(WindowHandle window, std::uint32_t message,
                                                 std::uintptr_t wParam, std::intptr_t lParam) {
    // The window lives in the system's own window manager, whichever
    // wrapper made it: its user data is read there.
    platform::Windowing& system = platform::DefaultWindowing();
    auto* self = reinterpret_cast<CWndX*>(system.GetWindowUserData(window));
    if (self == nullptr && message == platform::kMessageNcCreate && lParam != 0) {
        // CREATESTRUCT starts with the creation parameter: the object.
        self = static_cast<CWndX*>(*reinterpret_cast<void* const*>(lParam));
        if (self != nullptr) {
            self->handle_ = window;
            system.SetWindowUserData(window, reinterpret_cast<std::intptr_t>(self));
        }
    }
    if (self == nullptr) return system.DefWindowProc(window, message, wParam, lParam);
    std::intptr_t result = 0;
    // Nothing is raised into the platform: a failure inside a handler
    // becomes the last-error text, as an export's would.
    try {
        result = self->WindowProc(message, wParam, lParam);
    } catch (...) {
        frame::StoreCurrentExceptionText();
    }
    if (message == platform::kMessageNcDestroy) {
        system.SetWindowUserData(window, 0);
        self->handle_ = kNoWindow;
        self->PostNcDestroy();
    }
    return result;
}

}  // namespace doz::wnd
