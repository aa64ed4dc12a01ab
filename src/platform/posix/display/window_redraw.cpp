#include "platform/posix/display/window_redraw.h"

#include "platform/display.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

namespace {

void RedrawOne(WindowManager& manager, WindowHandle window, const Rect* area, std::uint32_t flags) {
    if ((flags & kRedrawInvalidate) != 0) {
        manager.InvalidateRect(window, area, (flags & kRedrawErase) != 0);
    } else if ((flags & kRedrawValidate) != 0) {
        manager.ValidateRect(window, area);
    }
    if ((flags & kRedrawUpdateNow) != 0 && manager.GetUpdateRect(window, nullptr, false)) {
        manager.SendMessage(window, wm::kPaint, 0, 0);
    }
    if ((flags & kRedrawAllChildren) == 0) return;
    Point origin{};
    if (!manager.ClientToScreen(window, origin)) return;
    for (const WindowHandle child : manager.GetChildren(window)) {
        Rect bounds;
        if (!manager.GetWindowRect(child, bounds)) continue;  // gone meanwhile
        if (area == nullptr) {
            RedrawOne(manager, child, nullptr, flags);
            continue;
        }
        // The area in the child's client coordinates.
        const std::int32_t dx = bounds.left - origin.x;
        const std::int32_t dy = bounds.top - origin.y;
        const Rect part{area->left - dx, area->top - dy, area->right - dx, area->bottom - dy};
        RedrawOne(manager, child, &part, flags);
    }
}

}  // namespace

bool RedrawWindow(WindowHandle window, const Rect* area, std::uint32_t flags) {
    WindowManager& manager = WindowManager::Instance();
    if (!manager.IsWindow(window)) return false;
    RedrawOne(manager, window, area, flags);
    return true;
}

}  // namespace doz::platform::posix
