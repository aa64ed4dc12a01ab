// Owner of a region mapped with mmap().
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <utility>

namespace doz::platform::posix {

// Unmaps its region when destroyed.
class MappedRegion {
public:
    MappedRegion() = default;
    MappedRegion(void* base, std::size_t length) : base_(base), length_(length) {}
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;
    MappedRegion(MappedRegion&& other) noexcept
        : base_(std::exchange(other.base_, nullptr)), length_(std::exchange(other.length_, 0)) {}
    MappedRegion& operator=(MappedRegion&& other) noexcept {
        if (this != &other) {
            Reset();
            base_ = std::exchange(other.base_, nullptr);
            length_ = std::exchange(other.length_, 0);
        }
        return *this;
    }
    ~MappedRegion() { Reset(); }

    const std::byte* Base() const { return static_cast<const std::byte*>(base_); }
    std::size_t Length() const { return length_; }
    void Reset() {
        if (base_ != nullptr) ::munmap(std::exchange(base_, nullptr), std::exchange(length_, 0));
    }

private:
    void* base_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace doz::platform::posix
