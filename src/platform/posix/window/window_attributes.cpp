// A window's visibility, parent, owner thread and long values.
#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

bool WindowManager::IsWindow(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    return Find(window) != nullptr;
}

bool WindowManager::VisibleLocked(const WindowRecord& window) const {
    for (const WindowRecord* node = &window; node; node = Find(node->parent)) {
        if (!node->visible) return false;
    }
    return true;
}

bool WindowManager::IsWindowVisible(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    return record && VisibleLocked(*record);
}

bool WindowManager::ShowWindow(WindowHandle window, std::int32_t command) {
    const bool show = command != sw::kHide;
    return RunOnOwner(window, [this, window, show] {
        return static_cast<std::intptr_t>(ShowWindowHere(window, show));
    }) != 0;
}

bool WindowManager::ShowWindowHere(WindowHandle window, bool show) {
    {
        std::lock_guard lock(mutex_);
        const WindowRecord* record = Find(window);
        if (!record) return false;
        if (record->visible == show) return show;
    }
    CallProcedure(window, wm::kShowWindow, show ? 1 : 0, 0);
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (!record) return !show;
    record->visible = show;
    if (show) {
        record->style |= ws::kVisible;
        InvalidateLocked(*record, nullptr);
    } else {
        record->style &= ~ws::kVisible;
    }
    return !show;
}

WindowHandle WindowManager::GetParent(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return 0;
    return record->parent;
}

std::vector<WindowHandle> WindowManager::GetChildren(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    return record ? record->children : std::vector<WindowHandle>{};
}

ThreadId WindowManager::GetWindowThreadId(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return 0;
    return record->owner->id;
}

std::intptr_t WindowManager::GetWindowLongPtr(WindowHandle window, std::int32_t index) const {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return 0;
    switch (index) {
        case gwl::kUserData:
            return record->userData;
        case gwl::kWndProc:
            return reinterpret_cast<std::intptr_t>(record->procedure);
        case gwl::kId:
            return static_cast<std::intptr_t>(record->id);
        case gwl::kStyle:
            return static_cast<std::intptr_t>(record->style);
        case gwl::kExStyle:
            return static_cast<std::intptr_t>(record->exStyle);
        case gwl::kHwndParent:
            return static_cast<std::intptr_t>(record->parent);
        default:
            SetThreadLastError(error::kInvalidIndex);
            return 0;
    }
}

std::intptr_t WindowManager::SetWindowLongPtr(WindowHandle window, std::int32_t index,
                                              std::intptr_t value) {
    std::lock_guard lock(mutex_);
    WindowRecord* record = FindOrRefuse(window);
    if (!record) return 0;
    std::intptr_t previous = 0;
    switch (index) {
        case gwl::kUserData:
            previous = record->userData;
            record->userData = value;
            return previous;
        case gwl::kWndProc:
            if (!value) {
                SetThreadLastError(error::kInvalidParameter);
                return 0;
            }
            previous = reinterpret_cast<std::intptr_t>(record->procedure);
            record->procedure = reinterpret_cast<WindowProcedure>(value);
            return previous;
        case gwl::kId:
            previous = static_cast<std::intptr_t>(record->id);
            record->id = static_cast<std::uintptr_t>(value);
            return previous;
        default:
            SetThreadLastError(error::kInvalidIndex);
            return 0;
    }
}

}  // namespace doz::platform::posix
