#include "platform/posix/display/window_redraw.h"

#include "platform/display.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

bool RedrawWindow(WindowHandle window, const Rect* area, std::uint32_t flags) {
    WindowManager& manager = WindowManager::Instance();
    if (!manager.IsWindow(window)) return false;
    if ((flags & kRedrawInvalidate) != 0) {
        manager.InvalidateRect(window, area, (flags & kRedrawErase) != 0);
    } else if ((flags & kRedrawValidate) != 0) {
        manager.ValidateRect(window, area);
    }
    if ((flags & kRedrawUpdateNow) != 0 && manager.GetUpdateRect(window, nullptr, false)) {
        manager.SendMessage(window, wm::kPaint, 0, 0);
    }
    return true;
}

}  // namespace doz::platform::posix
