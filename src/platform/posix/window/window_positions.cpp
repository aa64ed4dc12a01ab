// Window positions and sizes, and the conversion of points between client
// and screen coordinates.
#include <algorithm>

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/update_rect.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

Point WindowManager::ScreenOriginLocked(const WindowRecord& window) const {
    Point origin;
    for (const WindowRecord* node = &window; node; node = Find(node->parent)) {
        origin.x += node->bounds.left;
        origin.y += node->bounds.top;
    }
    return origin;
}

bool WindowManager::GetWindowRect(WindowHandle window, Rect& rect) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    const Point origin = ScreenOriginLocked(*record);
    rect = {origin.x, origin.y, origin.x + record->bounds.Width(),
            origin.y + record->bounds.Height()};
    return true;
}

bool WindowManager::GetClientRect(WindowHandle window, Rect& rect) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    rect = {0, 0, record->bounds.Width(), record->bounds.Height()};
    return true;
}

bool WindowManager::ClientToScreen(WindowHandle window, Point& point) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    const Point origin = ScreenOriginLocked(*record);
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool WindowManager::ScreenToClient(WindowHandle window, Point& point) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    const Point origin = ScreenOriginLocked(*record);
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

bool WindowManager::SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x,
                                 std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::uint32_t flags) {
    return RunOnOwner(window, [=, this] {
               return static_cast<std::intptr_t>(
                   SetWindowPosHere(window, x, y, width, height, flags));
           }) != 0;
}

bool WindowManager::MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height, bool repaint) {
    return SetWindowPos(window, 0, x, y, width, height,
                        swp::kNoZOrder | (repaint ? 0 : swp::kNoRedraw));
}

bool WindowManager::SetWindowPosHere(WindowHandle window, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height,
                                     std::uint32_t flags) {
    bool resized = false;
    bool moved = false;
    Rect bounds;
    std::shared_ptr<WindowObserver> observer;
    {
        std::lock_guard lock(mutex_);
        WindowRecord* record = Find(window);
        if (!record) return false;
        bounds = record->bounds;
        if (!(flags & swp::kNoMove)) {
            bounds = {x, y, x + bounds.Width(), y + bounds.Height()};
        }
        if (!(flags & swp::kNoSize)) {
            bounds.right = bounds.left + std::max(0, width);
            bounds.bottom = bounds.top + std::max(0, height);
        }
        resized = bounds.Width() != record->bounds.Width() ||
                  bounds.Height() != record->bounds.Height();
        moved = bounds.left != record->bounds.left || bounds.top != record->bounds.top;
        record->bounds = bounds;
        if (resized) {
            const Rect client{0, 0, bounds.Width(), bounds.Height()};
            record->update = IntersectRect(record->update, client);
            if (record->visible && !(flags & swp::kNoRedraw)) InvalidateLocked(*record, nullptr);
            observer = observer_;
        }
    }
    if (observer) observer->WindowResized(window, {bounds.Width(), bounds.Height()});
    if (resized) CallProcedure(window, wm::kSize, 0, MakeLParam(bounds.Width(), bounds.Height()));
    if (moved) CallProcedure(window, wm::kMove, 0, MakeLParam(bounds.left, bounds.top));
    if (flags & swp::kShowWindow) ShowWindowHere(window, true);
    if (flags & swp::kHideWindow) ShowWindowHere(window, false);
    return true;
}

}  // namespace doz::platform::posix
