#include "archive/descramble.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "archive/archive_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define DOZ_HAVE_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DOZ_HAVE_AVX2 1
#define DOZ_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

// The key sequence is linear, so key words further on follow from two
// earlier ones without walking the words in between (with the Lucas numbers
// L(4) = 7 and L(8) = 47, F(n + 2k) = L(k) F(n + k) - F(n) for even k):
//   F(n + 8)  =  7 F(n + 4) - F(n)
//   F(n + 16) = 47 F(n + 8) - F(n)
// A vector of four consecutive keys therefore follows from the two vectors
// of four before it, and a vector of eight from the two vectors of eight
// before it, with shifts, additions and subtractions only. The SIMD loops
// carry two such vectors instead of a pair of words, and work out two more
// per block without waiting on the stores.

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

#if defined(DOZ_HAVE_SSE2) || defined(DOZ_HAVE_AVX2)
// Words before `out` reaches an `alignment`-byte boundary, or 0 when `out` is
// not even word-aligned (then no amount of whole words aligns it).
std::size_t WordsToAlignment(const std::byte* out, std::size_t alignment) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(out) % alignment;
    if (misalignment % 4 != 0) return 0;
    return (alignment - misalignment) % alignment / 4;
}
bool Aligned(const std::byte* out, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(out) % alignment == 0;
}
#endif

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

template <Stores stores>
inline void Store16(std::byte* out, __m128i value) {
    if constexpr (stores == Stores::kStreaming) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), value);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
    }
}

// Expects at least 8 words; with kStreaming, `out` is 16-byte aligned.
template <Direction direction, Stores stores>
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
        Store16<stores>(out, ApplyKeys<direction>(w0, p));
        Store16<stores>(out + 16, ApplyKeys<direction>(w1, q));
        Store16<stores>(out + 32, ApplyKeys<direction>(w2, r));
        Store16<stores>(out + 48, ApplyKeys<direction>(w3, s));
        p = NextKeys(r, s);
        q = NextKeys(s, p);
    }
    for (; count >= 4; count -= 4, in += 16, out += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        Store16<stores>(out, ApplyKeys<direction>(w, p));
        const __m128i r = NextKeys(p, q);
        p = q;
        q = r;
    }
    if constexpr (stores == Stores::kStreaming) _mm_sfence();

    alignas(16) std::uint32_t rest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), p);
    for (std::size_t i = 0; i < count; ++i) {
        StoreWord(out + 4 * i, ApplyKey<direction>(LoadWord(in + 4 * i), rest[i]));
    }
}

#endif  // DOZ_HAVE_SSE2

#if defined(DOZ_HAVE_AVX2)

// The eight keys after `b`, given the eight keys `a` before it: 47b - a.
DOZ_AVX2_FUNCTION inline __m256i NextKeys8(__m256i a, __m256i b) {
    const __m256i b47 =
        _mm256_add_epi32(_mm256_slli_epi32(b, 5), _mm256_slli_epi32(b, 4));
    return _mm256_sub_epi32(b47, _mm256_add_epi32(b, a));
}

template <Direction direction>
DOZ_AVX2_FUNCTION inline __m256i ApplyKeys8(__m256i words, __m256i keys) {
    return direction == Direction::kRemove ? _mm256_sub_epi32(words, keys)
                                           : _mm256_add_epi32(words, keys);
}

template <Stores stores>
DOZ_AVX2_FUNCTION inline void Store32(std::byte* out, __m256i value) {
    if constexpr (stores == Stores::kStreaming) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), value);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
    }
}

// Expects at least 16 words; with kStreaming, `out` is 32-byte aligned.
template <Direction direction, Stores stores>
DOZ_AVX2_FUNCTION void Avx2Body(const std::byte* in, std::byte* out, std::size_t count,
                                KeyState keys) {
    alignas(32) std::uint32_t first[16];
    for (auto& key : first) key = keys.Next();
    __m256i p = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    __m256i q = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + 8));

    // p and q hold the keys of the next sixteen words.
    for (; count >= 32; count -= 32, in += 128, out += 128) {
        const __m256i r = NextKeys8(p, q);
        const __m256i s = NextKeys8(q, r);
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64));
        const __m256i w3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 96));
        Store32<stores>(out, ApplyKeys8<direction>(w0, p));
        Store32<stores>(out + 32, ApplyKeys8<direction>(w1, q));
        Store32<stores>(out + 64, ApplyKeys8<direction>(w2, r));
        Store32<stores>(out + 96, ApplyKeys8<direction>(w3, s));
        p = NextKeys8(r, s);
        q = NextKeys8(s, p);
    }
    for (; count >= 8; count -= 8, in += 32, out += 32) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        Store32<stores>(out, ApplyKeys8<direction>(w, p));
        const __m256i r = NextKeys8(p, q);
        p = q;
        q = r;
    }
    if constexpr (stores == Stores::kStreaming) _mm_sfence();

    alignas(32) std::uint32_t rest[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest), p);
    for (std::size_t i = 0; i < count; ++i) {
        StoreWord(out + 4 * i, ApplyKey<direction>(LoadWord(in + 4 * i), rest[i]));
    }
    _mm256_zeroupper();
}

bool CpuHasAvx2() { return __builtin_cpu_supports("avx2") != 0; }

#endif  // DOZ_HAVE_AVX2

// The SIMD loops, each with the fewest words it takes and the output
// alignment its streaming stores need.
#if defined(DOZ_HAVE_SSE2)
struct Sse2Loop {
    static constexpr std::size_t kMinimumWords = 8;
    static constexpr std::size_t kAlignment = 16;
    template <Direction direction, Stores stores>
    static void Run(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
        Sse2Body<direction, stores>(in, out, count, keys);
    }
};
#endif
#if defined(DOZ_HAVE_AVX2)
struct Avx2Loop {
    static constexpr std::size_t kMinimumWords = 16;
    static constexpr std::size_t kAlignment = 32;
    template <Direction direction, Stores stores>
    static void Run(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
        Avx2Body<direction, stores>(in, out, count, keys);
    }
};
#endif

#if defined(DOZ_HAVE_SSE2) || defined(DOZ_HAVE_AVX2)
// Runs a SIMD loop over as many words as it can take, the portable loop over
// the rest (an aligning head for streaming stores, or too short an input).
template <typename Loop, Direction direction, Stores stores>
void RunSimd(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
    if constexpr (stores == Stores::kStreaming) {
        const std::size_t head = std::min(count, WordsToAlignment(out, Loop::kAlignment));
        PortableLoop<direction>(in, out, head, keys);
        in += 4 * head;
        out += 4 * head;
        count -= head;
        if (!Aligned(out, Loop::kAlignment)) {
            // Not word-aligned: no aligned streaming store can reach it.
            RunSimd<Loop, direction, Stores::kCached>(in, out, count, keys);
            return;
        }
    }
    if (count < Loop::kMinimumWords) {
        PortableLoop<direction>(in, out, count, keys);
        return;
    }
    Loop::template Run<direction, stores>(in, out, count, keys);
}
#endif

template <Direction direction, Stores stores>
void ApplyWith(KeyLoop loop, const std::byte* in, std::byte* out, std::size_t count,
               KeyState keys) {
    switch (loop) {
#if defined(DOZ_HAVE_AVX2)
        case KeyLoop::kAvx2:
            return RunSimd<Avx2Loop, direction, stores>(in, out, count, keys);
#endif
#if defined(DOZ_HAVE_SSE2)
        case KeyLoop::kSse2:
            return RunSimd<Sse2Loop, direction, stores>(in, out, count, keys);
#endif
        default:
            return PortableLoop<direction>(in, out, count, keys);
    }
}

template <Direction direction>
void Apply(const std::byte* in, std::byte* out, std::size_t count, std::uint32_t seedA,
           std::uint32_t seedB, OutputMemory output) {
    const KeyState keys{seedA, seedB};
    const KeyLoop loop = FastestKeyLoop();
    if (output == OutputMemory::kInUse && count >= kStreamingThreshold / 4) {
        ApplyWith<direction, Stores::kStreaming>(loop, in, out, count, keys);
    } else {
        ApplyWith<direction, Stores::kCached>(loop, in, out, count, keys);
    }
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
        case KeyLoop::kAvx2:
#if defined(DOZ_HAVE_AVX2)
            return CpuHasAvx2();
#else
            return false;
#endif
    }
    return false;
}

KeyLoop FastestKeyLoop() {
    if (KeyLoopAvailable(KeyLoop::kAvx2)) return KeyLoop::kAvx2;
    if (KeyLoopAvailable(KeyLoop::kSse2)) return KeyLoop::kSse2;
    return KeyLoop::kPortable;
}

void DescrambleWith(KeyLoop loop, Stores stores, const std::byte* stored, std::byte* plain,
                    std::size_t wordCount, std::uint32_t seedA, std::uint32_t seedB) {
    const KeyState keys{seedA, seedB};
    if (stores == Stores::kStreaming) {
        ApplyWith<Direction::kRemove, Stores::kStreaming>(loop, stored, plain, wordCount, keys);
    } else {
        ApplyWith<Direction::kRemove, Stores::kCached>(loop, stored, plain, wordCount, keys);
    }
}

void Descramble(const std::byte* stored, std::byte* plain, std::size_t wordCount,
                std::uint32_t seedA, std::uint32_t seedB, OutputMemory output) {
    Apply<Direction::kRemove>(stored, plain, wordCount, seedA, seedB, output);
}

void Scramble(const std::byte* plain, std::byte* stored, std::size_t wordCount,
              std::uint32_t seedA, std::uint32_t seedB, OutputMemory output) {
    Apply<Direction::kAdd>(plain, stored, wordCount, seedA, seedB, output);
}

}  // namespace doz::archive
