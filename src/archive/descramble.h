// The key sequence of scrambled elements and the loops that apply it.
//
// F(0) = seedA, F(1) = seedB, F(n) = F(n-1) + F(n-2) mod 2^32; data word i is
// keyed with F(i + 2). Words are little-endian; `source` need not be aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::archive {

// How the output's memory came to the caller; it decides how the output is
// best written once it is large.
enum class OutputMemory {
    // A buffer just allocated for this output. Its pages may be new to the
    // process: the system zeroes them at the first write, which leaves them
    // in the caches, where ordinary stores find them.
    kNewlyAllocated,
    // Memory that has been written before. From kStreamingThreshold bytes on
    // the output goes around the caches (it would not stay there for its
    // reader anyway), which spares reading every line before writing it.
    kInUse,
};

inline constexpr std::size_t kStreamingThreshold = std::size_t{8} << 20;

// plain[i] = stored[i] - F(i + 2) for i < wordCount. `stored` and `plain` may
// be the same buffer.
void Descramble(const std::byte* stored, std::byte* plain, std::size_t wordCount,
                std::uint32_t seedA, std::uint32_t seedB,
                OutputMemory output = OutputMemory::kNewlyAllocated);
// stored[i] = plain[i] + F(i + 2): the inverse, used by the archive writer.
void Scramble(const std::byte* plain, std::byte* stored, std::size_t wordCount,
              std::uint32_t seedA, std::uint32_t seedB,
              OutputMemory output = OutputMemory::kInUse);

// The loops behind Descramble and Scramble, which use the widest one the
// processor runs. Tests and benchmarks name a loop directly.
enum class KeyLoop {
    kPortable,  // one word at a time; every target
    kSse2,      // four words per step (x86 with SSE2)
    kAvx2,      // eight words per step (x86-64, chosen at run time)
};
enum class Stores {
    kCached,     // ordinary stores
    kStreaming,  // non-temporal stores (the SIMD loops), then a store fence
};

// Whether `loop` is compiled in and the processor runs it.
bool KeyLoopAvailable(KeyLoop loop);
// The loop Descramble uses on this processor.
KeyLoop FastestKeyLoop();
// Descramble with a chosen loop and store kind; `loop` must be available.
void DescrambleWith(KeyLoop loop, Stores stores, const std::byte* stored, std::byte* plain,
                    std::size_t wordCount, std::uint32_t seedA, std::uint32_t seedB);

}  // namespace doz::archive
