// What the window manager knows of one window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/window/thread_queue.h"
#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

struct WindowRecord {
    WindowHandle handle = 0;
    std::string className;
    std::string title;
    WindowProcedure procedure = nullptr;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uintptr_t id = 0;
    std::uintptr_t instance = 0;
    std::intptr_t userData = 0;
    // Relative to the parent's client area, or to the screen for a
    // top-level window. The whole window is client area.
    Rect bounds;
    WindowHandle parent = 0;
    std::vector<WindowHandle> children;  // in creation order
    std::shared_ptr<ThreadQueue> owner;
    bool visible = false;
    bool destroying = false;
    Rect update;  // in client coordinates; empty when nothing to paint
};

}  // namespace doz::platform::posix
