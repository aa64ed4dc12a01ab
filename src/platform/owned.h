// RAII owners of platform handles and views.
#pragma once

#include <utility>

#include "platform/files.h"

namespace doz::platform {

// Owns a file or mapping handle and closes it when destroyed.
class OwnedHandle {
public:
    OwnedHandle() = default;
    OwnedHandle(Files& files, Handle handle) : files_(&files), handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept
        : files_(other.files_), handle_(std::exchange(other.handle_, kNullHandle)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            files_ = other.files_;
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
        return files_->Close(std::exchange(handle_, kNullHandle));
    }

private:
    Files* files_ = nullptr;
    Handle handle_ = kNullHandle;
};

// Owns a mapped view and unmaps it when destroyed.
class OwnedView {
public:
    OwnedView() = default;
    OwnedView(Files& files, const std::byte* base) : files_(&files), base_(base) {}
    OwnedView(const OwnedView&) = delete;
    OwnedView& operator=(const OwnedView&) = delete;
    OwnedView(OwnedView&& other) noexcept
        : files_(other.files_), base_(std::exchange(other.base_, nullptr)) {}
    OwnedView& operator=(OwnedView&& other) noexcept {
        if (this != &other) {
            Reset();
            files_ = other.files_;
            base_ = std::exchange(other.base_, nullptr);
        }
        return *this;
    }
    ~OwnedView() { Reset(); }

    const std::byte* Get() const { return base_; }
    const std::byte* Release() { return std::exchange(base_, nullptr); }
    void Reset() {
        if (base_ != nullptr) files_->UnmapView(std::exchange(base_, nullptr));
    }

private:
    Files* files_ = nullptr;
    const std::byte* base_ = nullptr;
};

}  // namespace doz::platform
