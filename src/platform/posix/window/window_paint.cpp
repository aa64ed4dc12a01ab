// The update rectangle of each window, which makes WM_PAINT come.
#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/update_rect.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

void WindowManager::InvalidateLocked(WindowRecord& window, const Rect* rect) {
    const Rect client{0, 0, window.bounds.Width(), window.bounds.Height()};
    const Rect added = rect ? IntersectRect(*rect, client) : client;
    if (added.IsEmpty()) return;
    window.update = UnionRect(window.update, added);
    window.owner->newInput = true;
    window.owner->Wake();
}

bool WindowManager::InvalidateRect(WindowHandle window, const Rect* rect, bool) {
    std::lock_guard lock(mutex_);
    WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    InvalidateLocked(*record, rect);
    return true;
}

bool WindowManager::ValidateRect(WindowHandle window, const Rect* rect) {
    std::lock_guard lock(mutex_);
    WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    record->update = rect ? SubtractRect(record->update, *rect) : Rect{};
    return true;
}

bool WindowManager::GetUpdateRect(WindowHandle window, Rect* rect, bool) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    if (rect) *rect = record->update;
    return !record->update.IsEmpty();
}

}  // namespace doz::platform::posix
