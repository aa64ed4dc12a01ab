// Creation and destruction of windows, and the default window procedure.
#include <algorithm>
#include <memory>

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {
namespace {

constexpr std::intptr_t kCreateFailed = -1;

std::int32_t OrZero(std::int32_t value) { return value == kUseDefault ? 0 : value; }

}  // namespace

WindowHandle WindowManager::CreateWindowEx(std::uint32_t exStyle, std::string_view className,
                                           const char* title, std::uint32_t style,
                                           std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height, WindowHandle parent,
                                           std::uintptr_t menu, std::uintptr_t instance,
                                           void* param) {
    auto self = CurrentQueue();
    WindowHandle handle = 0;
    Size size;
    std::shared_ptr<WindowObserver> observer;
    {
        std::lock_guard lock(mutex_);
        const WindowClass* windowClass = classes_.Find(className);
        if (!windowClass) {
            SetThreadLastError(error::kCannotFindClass);
            return 0;
        }
        WindowRecord* parentRecord = parent ? Find(parent) : nullptr;
        if (parent && (!parentRecord || parentRecord->destroying)) {
            SetThreadLastError(error::kInvalidWindowHandle);
            return 0;
        }
        if ((style & ws::kChild) && !parentRecord) {
            SetThreadLastError(error::kTopLevelChild);
            return 0;
        }
        if (parentRecord && parentRecord->owner != self) {
            SetThreadLastError(error::kAccessDenied);
            return 0;
        }
        auto record = std::make_unique<WindowRecord>();
        handle = nextHandle_;
        nextHandle_ += 2;
        record->handle = handle;
        record->className = windowClass->name;
        record->title = title ? title : "";
        record->procedure = windowClass->procedure;
        record->style = style & ~ws::kVisible;  // shown after WM_CREATE
        record->exStyle = exStyle;
        record->id = (style & ws::kChild) ? menu : 0;
        record->instance = instance;
        size = {std::max(0, OrZero(width)), std::max(0, OrZero(height))};
        record->bounds = {OrZero(x), OrZero(y), OrZero(x) + size.width, OrZero(y) + size.height};
        record->parent = parentRecord ? parent : 0;
        record->owner = self;
        if (parentRecord) parentRecord->children.push_back(handle);
        self->windows.push_back(handle);
        windows_.emplace(handle, std::move(record));
        observer = observer_;
    }
    if (observer) observer->WindowCreated(handle, size);

    CreateStruct create;
    create.createParams = param;
    create.instance = instance;
    create.menu = menu;
    create.parent = parent;
    create.height = height;
    create.width = width;
    create.y = y;
    create.x = x;
    create.style = style;
    create.name = title;
    const std::string classNameCopy(className);
    create.className = classNameCopy.c_str();
    create.exStyle = exStyle;
    const auto createParam = reinterpret_cast<std::intptr_t>(&create);

    if (!CallProcedure(handle, wm::kNcCreate, 0, createParam)) {
        CallProcedure(handle, wm::kNcDestroy, 0, 0);
        Forget(handle);
        return 0;
    }
    if (CallProcedure(handle, wm::kCreate, 0, createParam) == kCreateFailed) {
        if (IsWindow(handle)) DestroyWindow(handle);
        return 0;
    }
    CallProcedure(handle, wm::kSize, 0, MakeLParam(size.width, size.height));
    CallProcedure(handle, wm::kMove, 0, MakeLParam(OrZero(x), OrZero(y)));
    if (style & ws::kVisible) ShowWindowHere(handle, true);
    return IsWindow(handle) ? handle : 0;
}

bool WindowManager::DestroyWindow(WindowHandle window) {
    auto self = CurrentQueue();
    std::vector<WindowHandle> tree;
    {
        std::lock_guard lock(mutex_);
        WindowRecord* record = FindOrRefuse(window);
        if (!record) return false;
        if (record->owner != self) {
            SetThreadLastError(error::kAccessDenied);
            return false;
        }
        if (record->destroying) return true;
        record->visible = false;
        record->style &= ~ws::kVisible;
        // Depth first, every window before its children.
        std::vector<WindowHandle> pending{window};
        while (!pending.empty()) {
            WindowRecord* node = Find(pending.back());
            pending.pop_back();
            node->destroying = true;
            tree.push_back(node->handle);
            pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
        }
    }
    DestroyTree(tree);
    return true;
}

// `tree` lists every window before its children; reversed, it lists every
// window after them.
void WindowManager::DestroyTree(const std::vector<WindowHandle>& tree) {
    for (WindowHandle handle : tree) CallProcedure(handle, wm::kDestroy, 0, 0);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        CallProcedure(*it, wm::kNcDestroy, 0, 0);
        Forget(*it);
    }
}

void WindowManager::Forget(WindowHandle window) {
    std::shared_ptr<WindowObserver> observer;
    {
        std::lock_guard lock(mutex_);
        WindowRecord* record = Find(window);
        if (!record) return;
        if (WindowRecord* parent = Find(record->parent)) std::erase(parent->children, window);
        for (WindowHandle child : record->children) {
            // Only a child made during its parent's destruction is left;
            // creation refuses that, so this is a safeguard.
            if (WindowRecord* orphan = Find(child)) orphan->parent = 0;
        }
        std::erase(record->owner->windows, window);
        std::erase_if(record->owner->posted,
                      [window](const Message& message) { return message.hwnd == window; });
        windows_.erase(window);
        observer = observer_;
    }
    if (observer) observer->WindowDestroyed(window);
}

std::intptr_t WindowManager::DefWindowProc(WindowHandle window, std::uint32_t message,
                                           std::uintptr_t, std::intptr_t) {
    switch (message) {
        case wm::kNcCreate:
            return 1;
        case wm::kClose:
            DestroyWindow(window);
            return 0;
        case wm::kPaint:
            ValidateRect(window, nullptr);
            return 0;
        default:
            return 0;
    }
}

}  // namespace doz::platform::posix
