// RAII owners of platform handles and views.
#pragma once

#include <utility>

#include "platform/platform.h"

namespace doz::platform {

// Owns a file or mapping handle and closes it when destroyed.
class OwnedHandle {
public:
    OwnedHandle() = default;
    OwnedHandle(Platform& platform, Handle handle) : platform_(&platform), handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept
        : platform_(other.platform_), handle_(std::exchange(other.handle_, kNullHandle)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            platform_ = other.platform_;
            handle_ = std::exchange(other.handle_, kNullHandle);
        }
        return *this;
    }
    ~OwnedHandle() { Reset(); }

    Handle Get() const { return handle_; }
    bool Valid() const { return IsValid(handle_); }
    // Gives up ownership without closing.
    Handle Release() { return std::exchange(handle_, kNullHandle); }
    // Closes now; returns the result of the close (true when nothing was held).
    bool Reset() {
        if (!IsValid(handle_)) return true;
        return platform_->Close(std::exchange(handle_, kNullHandle));
    }

private:
    Platform* platform_ = nullptr;
    Handle handle_ = kNullHandle;
};

// Owns a mapped view and unmaps it when destroyed.
class OwnedView {
public:
    OwnedView() = default;
    OwnedView(Platform& platform, const std::byte* base) : platform_(&platform), base_(base) {}
    OwnedView(const OwnedView&) = delete;
    OwnedView& operator=(const OwnedView&) = delete;
    OwnedView(OwnedView&& other) noexcept
        : platform_(other.platform_), base_(std::exchange(other.base_, nullptr)) {}
    OwnedView& operator=(OwnedView&& other) noexcept {
        if (this != &other) {
            Reset();
            platform_ = other.platform_;
            base_ = std::exchange(other.base_, nullptr);
        }
        return *this;
    }
    ~OwnedView() { Reset(); }

    const std::byte* Get() const { return base_; }
    const std::byte* Release() { return std::exchange(base_, nullptr); }
    void Reset() {
        if (base_ != nullptr) platform_->UnmapView(std::exchange(base_, nullptr));
    }

private:
    Platform* platform_ = nullptr;
    const std::byte* base_ = nullptr;
};

}  // namespace doz::platform
