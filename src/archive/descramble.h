// The key sequence of scrambled elements and the loops that apply it.
//
// F(0) = seedA, F(1) = seedB, F(n) = F(n-1) + F(n-2) mod 2^32; data word i is
// keyed with F(i + 2). Words are little-endian; `source` need not be aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::archive {

// plain[i] = stored[i] - F(i + 2) for i < wordCount. `stored` and `plain` may
// be the same buffer.
void Descramble(const std::byte* stored, std::byte* plain, std::size_t wordCount,
                std::uint32_t seedA, std::uint32_t seedB);
// stored[i] = plain[i] + F(i + 2): the inverse, used by the archive writer.
void Scramble(const std::byte* plain, std::byte* stored, std::size_t wordCount,
              std::uint32_t seedA, std::uint32_t seedB);

// The loops behind Descramble and Scramble, which use the widest one compiled
// in. Tests and benchmarks name a loop directly.
enum class KeyLoop {
    kPortable,  // one word at a time; every target
    kSse2,      // four words per step (x86 with SSE2)
};

// Whether `loop` is compiled in.
bool KeyLoopAvailable(KeyLoop loop);
// The loop Descramble uses.
KeyLoop FastestKeyLoop();
// Descramble with a chosen loop; `loop` must be available.
void DescrambleWith(KeyLoop loop, const std::byte* stored, std::byte* plain, std::size_t wordCount,
                    std::uint32_t seedA, std::uint32_t seedB);

}  // namespace doz::archive
