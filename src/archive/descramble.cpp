#include "archive/descramble.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "archive/archive_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define DOZ_HAVE_SSE2 1
#endif

// The key sequence is linear, so key words further on follow from two
// earlier ones without walking the words in between (with the Lucas number
// L(4) = 7, F(n + 8) = 7 F(n + 4) - F(n)). A vector of four consecutive keys
// therefore follows from the two vectors of four before it, with shifts,
// additions and subtractions only. The SSE2 loop carries two such vectors
// instead of a pair of words, and works out two more per block without
// waiting on the stores. Plain SSE2 with ordinary stores keeps up with memcpy
// on large elements; wider loops and streaming stores are only compared in
// the benchmarks (bench/descramble_variants.h).

namespace doz::archive {
namespace {

// Descramble subtracts the key, Scramble adds it.
enum class Direction { kRemove, kAdd };

// F(n) and F(n + 1); the next key word is their sum.
struct KeyState {
    std::uint32_t previous;
    std::uint32_t current;

    std::uint32_t Next() {
        const std::uint32_t key = previous + current;
        previous = current;
        current = key;
        return key;
    }
};

template <Direction direction>
std::uint32_t ApplyKey(std::uint32_t word, std::uint32_t key) {
    return direction == Direction::kRemove ? word - key : word + key;
}

// Word access at any alignment: a plain load or store where the machine is
// little-endian, byte by byte elsewhere.
inline std::uint32_t LoadWord(const std::byte* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        return word;
    } else {
        return LoadLe32(p);
    }
}
inline void StoreWord(std::byte* p, std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &word, 4);
    } else {
        StoreLe32(p, word);
    }
}

template <Direction direction>
void PortableLoop(const std::byte* in, std::byte* out, std::size_t count, KeyState& keys) {
    for (std::size_t i = 0; i < count; ++i) {
        StoreWord(out + 4 * i, ApplyKey<direction>(LoadWord(in + 4 * i), keys.Next()));
    }
}

#if defined(DOZ_HAVE_SSE2)

// The four keys after `b`, given the four keys `a` before it: 7b - a.
inline __m128i NextKeys(__m128i a, __m128i b) {
    return _mm_sub_epi32(_mm_slli_epi32(b, 3), _mm_add_epi32(b, a));
}

template <Direction direction>
inline __m128i ApplyKeys(__m128i words, __m128i keys) {
    return direction == Direction::kRemove ? _mm_sub_epi32(words, keys)
                                           : _mm_add_epi32(words, keys);
}

inline void Store16(std::byte* out, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
}

// Expects at least 8 words.
template <Direction direction>
void Sse2Body(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
    alignas(16) std::uint32_t first[8];
    for (auto& key : first) key = keys.Next();
    __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
    __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(first + 4));

    // p and q hold the keys of the next eight words.
    for (; count >= 16; count -= 16, in += 64, out += 64) {
        const __m128i r = NextKeys(p, q);
        const __m128i s = NextKeys(q, r);
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i w3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
        Store16(out, ApplyKeys<direction>(w0, p));
        Store16(out + 16, ApplyKeys<direction>(w1, q));
        Store16(out + 32, ApplyKeys<direction>(w2, r));
        Store16(out + 48, ApplyKeys<direction>(w3, s));
        p = NextKeys(r, s);
        q = NextKeys(s, p);
    }
    for (; count >= 4; count -= 4, in += 16, out += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        Store16(out, ApplyKeys<direction>(w, p));
        const __m128i r = NextKeys(p, q);
        p = q;
        q = r;
    }
    alignas(16) std::uint32_t rest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), p);
    for (std::size_t i = 0; i < count; ++i) {
        StoreWord(out + 4 * i, ApplyKey<direction>(LoadWord(in + 4 * i), rest[i]));
    }
}

#endif  // DOZ_HAVE_SSE2

template <Direction direction>
void Run(KeyLoop loop, const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
#if defined(DOZ_HAVE_SSE2)
    if (loop == KeyLoop::kSse2 && count >= 8) return Sse2Body<direction>(in, out, count, keys);
#endif
    static_cast<void>(loop);
    PortableLoop<direction>(in, out, count, keys);
}

}  // namespace

bool KeyLoopAvailable(KeyLoop loop) {
    switch (loop) {
        case KeyLoop::kPortable:
            return true;
        case KeyLoop::kSse2:
#if defined(DOZ_HAVE_SSE2)
            return true;
#else
            return false;
#endif
    }
    return false;
}

KeyLoop FastestKeyLoop() {
    if (KeyLoopAvailable(KeyLoop::kSse2)) return KeyLoop::kSse2;
    return KeyLoop::kPortable;
}

void DescrambleWith(KeyLoop loop, const std::byte* stored, std::byte* plain, std::size_t wordCount,
                    std::uint32_t seedA, std::uint32_t seedB) {
    Run<Direction::kRemove>(loop, stored, plain, wordCount, KeyState{seedA, seedB});
}

void Descramble(const std::byte* stored, std::byte* plain, std::size_t wordCount,
                std::uint32_t seedA, std::uint32_t seedB) {
    Run<Direction::kRemove>(FastestKeyLoop(), stored, plain, wordCount, KeyState{seedA, seedB});
}

void Scramble(const std::byte* plain, std::byte* stored, std::size_t wordCount,
              std::uint32_t seedA, std::uint32_t seedB) {
    Run<Direction::kAdd>(FastestKeyLoop(), plain, stored, wordCount, KeyState{seedA, seedB});
}

}  // namespace doz::archive
