// An element a player holds while it plays: given back to its source when
// the hold ends, unless the player took it over for the length of a sound.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "archive/element_source.h"

namespace doz::audio {

class ElementHold {
public:
    ElementHold() = default;
    ElementHold(archive::ElementSource& source, const std::byte* block)
        : source_(&source), block_(block) {}
    ElementHold(const ElementHold&) = delete;
    ElementHold& operator=(const ElementHold&) = delete;
    ElementHold(ElementHold&& other) noexcept
        : source_(other.source_), block_(std::exchange(other.block_, nullptr)) {}
    ElementHold& operator=(ElementHold&& other) noexcept {
        if (this != &other) {
            GiveBack();
            source_ = other.source_;
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    ~ElementHold() { GiveBack(); }

    bool Held() const { return block_ != nullptr; }
    // All of the element's bytes, as its source measures them.
    std::span<const std::byte> Bytes() const { return {block_, source_->GetSize(block_)}; }
    // Gives the element back now (nothing when none is held).
    void GiveBack() {
        if (block_ != nullptr) source_->FreeElement(std::exchange(block_, nullptr));
    }

private:
    archive::ElementSource* source_ = nullptr;
    const std::byte* block_ = nullptr;
};

}  // namespace doz::audio
