// Posting and sending messages.
#include <chrono>

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {
namespace {

// GetTickCount: milliseconds on a clock that only goes forward.
std::uint32_t TickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

bool WindowManager::PostLocked(ThreadQueue& queue, const Message& message) {
    Message stamped = message;
    stamped.time = TickCount();
    queue.posted.push_back(stamped);
    queue.newInput = true;
    queue.Wake();
    return true;
}

bool WindowManager::PostMessage(WindowHandle window, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam) {
    if (window == 0) return PostThreadMessage(CurrentQueue()->id, message, wParam, lParam);
    std::lock_guard lock(mutex_);
    WindowRecord* record = FindOrRefuse(window);
    if (!record) return false;
    return PostLocked(*record->owner, {window, message, wParam, lParam, 0, {}});
}

bool WindowManager::PostThreadMessage(ThreadId thread, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard lock(mutex_);
    auto it = threads_.find(thread);
    if (it == threads_.end()) {
        SetThreadLastError(error::kInvalidThreadId);
        return false;
    }
    return PostLocked(*it->second, {0, message, wParam, lParam, 0, {}});
}

std::intptr_t WindowManager::SendMessage(WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam) {
    return RunOnOwner(window, [=, this] { return CallProcedure(window, message, wParam, lParam); });
}

void WindowManager::PostQuitMessage(std::int32_t exitCode) {
    auto self = CurrentQueue();
    std::lock_guard lock(mutex_);
    self->quitRequested = true;
    self->quitCode = exitCode;
    self->newInput = true;
    self->Wake();
}

}  // namespace doz::platform::posix
