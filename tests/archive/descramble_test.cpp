#include "archive/descramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace doz::archive {
namespace {

struct Seeds {
    std::uint32_t a;
    std::uint32_t b;
};

// Seeds that reach every kind of key sequence: only seedB set, only seedA set
// (keys seedA, seedA, 2 seedA, 3 seedA, ...), both set, and sums that wrap.
const Seeds kSeeds[] = {
    {0, 1},
    {0x10, 0},
    {0x12345678, 0x9ABCDEF0},
    {0xFFFFFFFF, 0xFFFFFFFF},
    {0x80000000, 0x7FFFFFFF},
    {1, 0xFFFFFFFF},
};

// Word by word, byte by byte, straight from the definition of the keys.
std::vector<std::byte> ReferenceDescramble(const std::byte* stored, std::size_t words, Seeds seeds) {
    std::vector<std::byte> plain(4 * words);
    std::uint32_t f0 = seeds.a;
    std::uint32_t f1 = seeds.b;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint32_t key = f0 + f1;  // F(i + 2)
        f0 = f1;
        f1 = key;
        std::uint32_t word = 0;
        for (int b = 3; b >= 0; --b) {
            word = word << 8 | std::to_integer<std::uint32_t>(stored[4 * i + b]);
        }
        word -= key;
        for (int b = 0; b < 4; ++b) plain[4 * i + b] = std::byte(word >> (8 * b));
    }
    return plain;
}

std::vector<std::byte> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::byte> bytes(count);
    for (auto& b : bytes) b = std::byte(generator());
    return bytes;
}

std::string LoopName(KeyLoop loop) {
    switch (loop) {
        case KeyLoop::kPortable: return "portable";
        case KeyLoop::kSse2: return "sse2";
    }
    return "?";
}

std::vector<KeyLoop> AvailableLoops() {
    std::vector<KeyLoop> loops;
    for (KeyLoop loop : {KeyLoop::kPortable, KeyLoop::kSse2}) {
        if (KeyLoopAvailable(loop)) loops.push_back(loop);
    }
    return loops;
}

constexpr std::byte kGuard{0xA5};
constexpr std::size_t kGuardBytes = 64;

// Descrambles `words` words read at `sourceOffset` into an output at
// `targetOffset` of a guarded buffer; checks the words against the reference
// and that no byte around them changed.
void CheckOneRun(KeyLoop loop, std::size_t words, std::size_t sourceOffset,
                 std::size_t targetOffset, Seeds seeds) {
    const auto source = RandomBytes(sourceOffset + 4 * words, unsigned(words * 31 + sourceOffset));
    const std::byte* stored = source.data() + sourceOffset;
    const auto expected = ReferenceDescramble(stored, words, seeds);

    // 64-byte aligned start, so that targetOffset sets the output's alignment.
    std::vector<std::byte> storage(2 * kGuardBytes + 64 + 4 * words + targetOffset, kGuard);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(storage.data()) % 64;
    const std::size_t start = kGuardBytes + (64 - misalignment) % 64 + targetOffset;
    DescrambleWith(loop, stored, storage.data() + start, words, seeds.a, seeds.b);

    const std::vector<std::byte> actual(storage.begin() + std::ptrdiff_t(start),
                                        storage.begin() + std::ptrdiff_t(start + 4 * words));
    ASSERT_EQ(actual, expected);
    for (std::size_t i = 0; i < storage.size(); ++i) {
        if (i < start || i >= start + 4 * words) {
            ASSERT_EQ(storage[i], kGuard) << "byte " << i;
        }
    }
}

TEST(DescrambleTest, EveryLoopMatchesTheReference) {
    // Lengths around every step width and unrolled block; sources at every
    // byte alignment; outputs aligned, word-aligned and not word-aligned.
    const std::size_t targetOffsets[] = {0, 4, 8, 12, 20, 1, 3};
    for (KeyLoop loop : AvailableLoops()) {
        for (const Seeds& seeds : kSeeds) {
            for (std::size_t words = 0; words <= 70; ++words) {
                for (std::size_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
                    for (std::size_t targetOffset : targetOffsets) {
                        SCOPED_TRACE(LoopName(loop) + " seeds " + std::to_string(seeds.a) + "/" +
                                     std::to_string(seeds.b) + " words " + std::to_string(words) +
                                     " source+" + std::to_string(sourceOffset) + " target+" +
                                     std::to_string(targetOffset));
                        CheckOneRun(loop, words, sourceOffset, targetOffset, seeds);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

TEST(DescrambleTest, LongRunsMatchTheReference) {
    // Long enough that the key vectors are carried over many blocks.
    for (KeyLoop loop : AvailableLoops()) {
        for (std::size_t words : {std::size_t{4099}, std::size_t{100003}}) {
            SCOPED_TRACE(LoopName(loop) + " words " + std::to_string(words));
            CheckOneRun(loop, words, 1, 0, kSeeds[2]);
            CheckOneRun(loop, words, 2, 4, kSeeds[4]);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(DescrambleTest, InPlaceMatchesASeparateOutput) {
    // The archive descrambles a copy cut by the end of its file in place.
    for (KeyLoop loop : AvailableLoops()) {
        for (std::size_t words : {std::size_t{1}, std::size_t{2}, std::size_t{37}, std::size_t{4099}}) {
            SCOPED_TRACE(LoopName(loop) + " words " + std::to_string(words));
            std::vector<std::byte> buffer(4 * words);
            for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = std::byte(i * 7 + 3);
            std::vector<std::byte> separate(buffer.size());
            DescrambleWith(loop, buffer.data(), separate.data(), words, 0x1234, 0x5678);
            DescrambleWith(loop, buffer.data(), buffer.data(), words, 0x1234, 0x5678);
            EXPECT_EQ(buffer, separate);
        }
    }
}

TEST(DescrambleTest, KeysFollowTheSeeds) {
    // Zero stored words give minus the keys. Only seedA set: seedA, seedA,
    // 2 seedA, 3 seedA, 5 seedA; only seedB set: seedB, 2 seedB, 3 seedB, 5 seedB.
    struct Case {
        Seeds seeds;
        std::vector<std::uint32_t> keys;
    };
    const Case cases[] = {
        {{0x10, 0}, {0x10, 0x10, 0x20, 0x30, 0x50, 0x80}},
        {{0, 1}, {1, 2, 3, 5, 8, 13}},
        {{0x80000000, 0x80000000}, {0, 0x80000000, 0x80000000, 0, 0x80000000, 0x80000000}},
        {{0xFFFFFFFF, 2}, {1, 3, 4, 7, 11, 18}},
    };
    for (const Case& c : cases) {
        const std::vector<std::byte> stored(4 * c.keys.size());
        std::vector<std::byte> plain(stored.size());
        Descramble(stored.data(), plain.data(), c.keys.size(), c.seeds.a, c.seeds.b);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const std::uint32_t minusKey = 0u - c.keys[i];
            for (int b = 0; b < 4; ++b) {
                EXPECT_EQ(plain[4 * i + b], std::byte(minusKey >> (8 * b)))
                    << "seeds " << c.seeds.a << "/" << c.seeds.b << " word " << i << " byte " << b;
            }
        }
    }
}

TEST(DescrambleTest, WordsAreLittleEndian) {
    // Stored 0x04030201 + key 0x10 (seeds 0x10/0) must read back as 01 02 03 04.
    const std::byte stored[] = {std::byte{0x11}, std::byte{0x02}, std::byte{0x03}, std::byte{0x04}};
    std::byte plain[4] = {};
    Descramble(stored, plain, 1, 0x10, 0);
    EXPECT_EQ(plain[0], std::byte{0x01});
    EXPECT_EQ(plain[1], std::byte{0x02});
    EXPECT_EQ(plain[2], std::byte{0x03});
    EXPECT_EQ(plain[3], std::byte{0x04});
}

TEST(DescrambleTest, ScrambleIsTheInverse) {
    for (const Seeds& seeds : kSeeds) {
        for (std::size_t words : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{33},
                                  std::size_t{1000}}) {
            SCOPED_TRACE("seeds " + std::to_string(seeds.a) + "/" + std::to_string(seeds.b) +
                         " words " + std::to_string(words));
            const auto plain = RandomBytes(4 * words + 1, unsigned(words));
            std::vector<std::byte> stored(4 * words + 1);
            // Unaligned on both sides.
            Scramble(plain.data() + 1, stored.data() + 1, words, seeds.a, seeds.b);
            if (words > 1) {  // the first key can be 0 (seeds 1/0xFFFFFFFF)
                EXPECT_NE(std::vector<std::byte>(stored.begin() + 1, stored.end()),
                          std::vector<std::byte>(plain.begin() + 1, plain.end()));
            }
            std::vector<std::byte> back(4 * words);
            Descramble(stored.data() + 1, back.data(), words, seeds.a, seeds.b);
            EXPECT_EQ(back, std::vector<std::byte>(plain.begin() + 1, plain.end()));
        }
    }
}

TEST(DescrambleTest, FastestLoopIsAvailable) {
    EXPECT_TRUE(KeyLoopAvailable(FastestKeyLoop()));
    EXPECT_TRUE(KeyLoopAvailable(KeyLoop::kPortable));
}

}  // namespace
}  // namespace doz::archive
