// An element source that serves one element from memory, whatever is asked
// for: the piece or sound a benchmark plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "archive/element_source.h"

namespace doz::bench {

class OneElementSource final : public archive::ElementSource {
public:
    explicit OneElementSource(std::vector<std::byte> element) : element_(std::move(element)) {}
    const std::byte* GetElement(std::uint8_t, const char*) override { return element_.data(); }
    void FreeElement(const void*) override {}
    std::uint32_t GetSize(const void* block) override {
        return block == element_.data() ? std::uint32_t(element_.size()) : 0;
    }

private:
    std::vector<std::byte> element_;
};

}  // namespace doz::bench
