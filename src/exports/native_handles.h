// Native build only: what the exported Win32 functions share. The host's
// handles are the display's and the window manager's own values, passed
// through as they are.
#pragma once

#include <cstdint>

#include "doz2orar.h"
#include "platform/display.h"
#include "platform/posix/display/process_display.h"
#include "platform/posix/window/window_manager.h"

namespace doz::exports {

inline platform::DeviceContext DcOf(HDC dc) { return platform::DeviceContext{reinterpret_cast<std::uintptr_t>(dc)}; }
inline HDC ToHdc(platform::DeviceContext dc) { return reinterpret_cast<HDC>(std::uintptr_t(dc)); }
inline platform::GdiObject ObjectOf(const void* object) {
    return platform::GdiObject{reinterpret_cast<std::uintptr_t>(object)};
}
inline HGDIOBJ ToObject(platform::GdiObject object) { return reinterpret_cast<HGDIOBJ>(std::uintptr_t(object)); }
inline std::uintptr_t WindowOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
inline HWND ToHwnd(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }
inline platform::WindowHandle DisplayWindowOf(HWND window) { return platform::WindowHandle{WindowOf(window)}; }

// The process display. Windows made before its first use would have no
// surface, so every window function goes through Windows().
inline platform::posix::GdiEngine& Engine() { return platform::posix::ProcessDisplay(); }
inline platform::posix::WindowManager& Windows() {
    Engine();
    return platform::posix::WindowManager::Instance();
}

}  // namespace doz::exports
