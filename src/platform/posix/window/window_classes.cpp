// Registration of window classes.
#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

std::uint16_t WindowManager::RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || !windowClass.procedure) {
        SetThreadLastError(error::kInvalidParameter);
        return 0;
    }
    std::lock_guard lock(mutex_);
    auto atom = classes_.Add(windowClass);
    if (!atom) {
        SetThreadLastError(error::kClassAlreadyExists);
        return 0;
    }
    return *atom;
}

bool WindowManager::UnregisterClass(std::string_view name) {
    std::lock_guard lock(mutex_);
    const WindowClass* found = classes_.Find(name);
    if (!found) {
        SetThreadLastError(error::kClassDoesNotExist);
        return false;
    }
    for (const auto& [handle, record] : windows_) {
        if (classes_.Find(record->className) == found) {
            SetThreadLastError(error::kClassHasWindows);
            return false;
        }
    }
    classes_.Remove(name);
    return true;
}

}  // namespace doz::platform::posix
