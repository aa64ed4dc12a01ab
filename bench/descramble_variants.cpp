#include "descramble_variants.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DOZ_HAVE_VARIANTS 1
#define DOZ_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

// The key vectors follow from the two before them (see
// src/archive/descramble.cpp): F(n + 8) = 7 F(n + 4) - F(n) for vectors of
// four, F(n + 16) = 47 F(n + 8) - F(n) for vectors of eight.

namespace doz::bench {

#if defined(DOZ_HAVE_VARIANTS)
namespace {

enum class Stores { kCached, kStreaming };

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

// x86 is little-endian: words are plain loads and stores.
std::uint32_t LoadWord(const std::byte* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}
void StoreWord(std::byte* p, std::uint32_t word) { std::memcpy(p, &word, 4); }

void PortableLoop(const std::byte* in, std::byte* out, std::size_t count, KeyState& keys) {
    for (std::size_t i = 0; i < count; ++i) StoreWord(out + 4 * i, LoadWord(in + 4 * i) - keys.Next());
}

// Words before `out` reaches an `alignment`-byte boundary, or 0 when `out` is
// not even word-aligned.
std::size_t WordsToAlignment(const std::byte* out, std::size_t alignment) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(out) % alignment;
    if (misalignment % 4 != 0) return 0;
    return (alignment - misalignment) % alignment / 4;
}

// --- SSE2 ---------------------------------------------------------------------------

__m128i NextKeys(__m128i a, __m128i b) { return _mm_sub_epi32(_mm_slli_epi32(b, 3), _mm_add_epi32(b, a)); }

// At least 8 words; `out` 16-byte aligned.
void Sse2Streaming(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
    alignas(16) std::uint32_t first[8];
    for (auto& key : first) key = keys.Next();
    __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
    __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(first + 4));
    for (; count >= 16; count -= 16, in += 64, out += 64) {
        const __m128i r = NextKeys(p, q);
        const __m128i s = NextKeys(q, r);
        const auto* words = reinterpret_cast<const __m128i*>(in);
        auto* target = reinterpret_cast<__m128i*>(out);
        _mm_stream_si128(target, _mm_sub_epi32(_mm_loadu_si128(words), p));
        _mm_stream_si128(target + 1, _mm_sub_epi32(_mm_loadu_si128(words + 1), q));
        _mm_stream_si128(target + 2, _mm_sub_epi32(_mm_loadu_si128(words + 2), r));
        _mm_stream_si128(target + 3, _mm_sub_epi32(_mm_loadu_si128(words + 3), s));
        p = NextKeys(r, s);
        q = NextKeys(s, p);
    }
    for (; count >= 4; count -= 4, in += 16, out += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out),
                         _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), p));
        const __m128i r = NextKeys(p, q);
        p = q;
        q = r;
    }
    _mm_sfence();
    alignas(16) std::uint32_t rest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), p);
    for (std::size_t i = 0; i < count; ++i) StoreWord(out + 4 * i, LoadWord(in + 4 * i) - rest[i]);
}

// --- AVX2 ---------------------------------------------------------------------------

DOZ_AVX2_FUNCTION __m256i NextKeys8(__m256i a, __m256i b) {
    const __m256i b47 = _mm256_add_epi32(_mm256_slli_epi32(b, 5), _mm256_slli_epi32(b, 4));
    return _mm256_sub_epi32(b47, _mm256_add_epi32(b, a));
}

template <Stores stores>
DOZ_AVX2_FUNCTION void Store32(std::byte* out, __m256i value) {
    if constexpr (stores == Stores::kStreaming) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), value);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
    }
}

// At least 16 words; with kStreaming, `out` 32-byte aligned.
template <Stores stores>
DOZ_AVX2_FUNCTION void Avx2(const std::byte* in, std::byte* out, std::size_t count, KeyState keys) {
    alignas(32) std::uint32_t first[16];
    for (auto& key : first) key = keys.Next();
    __m256i p = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    __m256i q = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + 8));
    for (; count >= 32; count -= 32, in += 128, out += 128) {
        const __m256i r = NextKeys8(p, q);
        const __m256i s = NextKeys8(q, r);
        const auto* words = reinterpret_cast<const __m256i*>(in);
        Store32<stores>(out, _mm256_sub_epi32(_mm256_loadu_si256(words), p));
        Store32<stores>(out + 32, _mm256_sub_epi32(_mm256_loadu_si256(words + 1), q));
        Store32<stores>(out + 64, _mm256_sub_epi32(_mm256_loadu_si256(words + 2), r));
        Store32<stores>(out + 96, _mm256_sub_epi32(_mm256_loadu_si256(words + 3), s));
        p = NextKeys8(r, s);
        q = NextKeys8(s, p);
    }
    for (; count >= 8; count -= 8, in += 32, out += 32) {
        Store32<stores>(out, _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), p));
        const __m256i r = NextKeys8(p, q);
        p = q;
        q = r;
    }
    if constexpr (stores == Stores::kStreaming) _mm_sfence();
    alignas(32) std::uint32_t rest[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest), p);
    for (std::size_t i = 0; i < count; ++i) StoreWord(out + 4 * i, LoadWord(in + 4 * i) - rest[i]);
    _mm256_zeroupper();
}

// The portable loop up to the alignment the streaming stores need (and for
// what is too short), then `body`.
template <typename Body>
void WithAlignedHead(std::size_t alignment, std::size_t minimumWords, const std::byte* in, std::byte* out,
                     std::size_t count, KeyState keys, Body body) {
    const std::size_t head = std::min(count, WordsToAlignment(out, alignment));
    PortableLoop(in, out, head, keys);
    in += 4 * head;
    out += 4 * head;
    count -= head;
    if (count < minimumWords || reinterpret_cast<std::uintptr_t>(out) % alignment != 0) {
        PortableLoop(in, out, count, keys);
        return;
    }
    body(in, out, count, keys);
}

}  // namespace

bool VariantAvailable(DescrambleVariant variant) {
    return variant == DescrambleVariant::kSse2Streaming || __builtin_cpu_supports("avx2") != 0;
}

void DescrambleWithVariant(DescrambleVariant variant, const std::byte* stored, std::byte* plain,
                           std::size_t wordCount, std::uint32_t seedA, std::uint32_t seedB) {
    const KeyState keys{seedA, seedB};
    switch (variant) {
        case DescrambleVariant::kSse2Streaming:
            return WithAlignedHead(16, 8, stored, plain, wordCount, keys, Sse2Streaming);
        case DescrambleVariant::kAvx2:
            return WithAlignedHead(1, 16, stored, plain, wordCount, keys, Avx2<Stores::kCached>);
        case DescrambleVariant::kAvx2Streaming:
            return WithAlignedHead(32, 16, stored, plain, wordCount, keys, Avx2<Stores::kStreaming>);
    }
}

#else

bool VariantAvailable(DescrambleVariant) { return false; }
void DescrambleWithVariant(DescrambleVariant, const std::byte*, std::byte*, std::size_t, std::uint32_t,
                           std::uint32_t) {}

#endif

}  // namespace doz::bench
