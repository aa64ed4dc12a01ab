// Owner of a Win32 kernel object handle.
#pragma once

#include <windows.h>

#include <utility>

namespace doz::platform::win32 {

// Closes its handle when destroyed. Both null and INVALID_HANDLE_VALUE mean
// "holds nothing", as CreateFileA reports failure with either.
class UniqueWin32Handle {
public:
    UniqueWin32Handle() = default;
    explicit UniqueWin32Handle(HANDLE handle) : handle_(handle) {}
    UniqueWin32Handle(const UniqueWin32Handle&) = delete;
    UniqueWin32Handle& operator=(const UniqueWin32Handle&) = delete;
    UniqueWin32Handle(UniqueWin32Handle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueWin32Handle& operator=(UniqueWin32Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~UniqueWin32Handle() { Reset(); }

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (Valid()) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace doz::platform::win32
