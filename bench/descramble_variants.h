// Descrambling loops that only the benchmarks compare with the library's:
// a wider loop (AVX2) and streaming (non-temporal) stores. The library keeps
// the portable loop and SSE2 with ordinary stores, which already run at
// memcpy's pace; these show what the others would add.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::bench {

enum class DescrambleVariant {
    kSse2Streaming,  // four words per step, non-temporal stores, then a fence
    kAvx2,           // eight words per step, ordinary stores
    kAvx2Streaming,  // eight words per step, non-temporal stores, then a fence
};

// Whether the variant is compiled in and the processor runs it.
bool VariantAvailable(DescrambleVariant variant);
// The same words as archive::Descramble; `variant` must be available.
void DescrambleWithVariant(DescrambleVariant variant, const std::byte* stored, std::byte* plain,
                           std::size_t wordCount, std::uint32_t seedA, std::uint32_t seedB);

}  // namespace doz::bench
