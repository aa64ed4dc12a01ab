// Descrambling 64 MiB between warm buffers, against memcpy between the same
// buffers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/descramble.h"
#include "descramble_variants.h"

namespace doz::bench {
namespace {

constexpr std::size_t kBytes = std::size_t{64} << 20;
constexpr std::uint32_t kSeedA = 0x12345678;
constexpr std::uint32_t kSeedB = 0x9ABCDEF0;

// One pair of buffers for every benchmark here, written once so that every
// page is present before the first measurement.
struct WarmBuffers {
    std::unique_ptr<std::byte[]> source;
    std::unique_ptr<std::byte[]> target;

    WarmBuffers()
        : source(std::make_unique_for_overwrite<std::byte[]>(kBytes + 64)),
          target(std::make_unique_for_overwrite<std::byte[]>(kBytes + 64)) {
        for (std::size_t i = 0; i < kBytes + 64; ++i) source[i] = std::byte(i * 131 >> 3);
        std::memset(target.get(), 0, kBytes + 64);
    }
};

WarmBuffers& Buffers() {
    static WarmBuffers buffers;
    return buffers;
}

void BM_Memcpy64MiB(benchmark::State& state) {
    WarmBuffers& buffers = Buffers();
    for (auto _ : state) {
        std::memcpy(buffers.target.get(), buffers.source.get(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Memcpy64MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

// The argument is the source's distance from an aligned address (0 to 3).
void BM_Descramble64MiB(benchmark::State& state) {
    WarmBuffers& buffers = Buffers();
    const std::size_t sourceOffset = std::size_t(state.range(0));
    for (auto _ : state) {
        archive::Descramble(buffers.source.get() + sourceOffset, buffers.target.get(), kBytes / 4, kSeedA,
                            kSeedB);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Descramble64MiB)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each of the library's loops. The argument is the loop (KeyLoop).
void BM_DescrambleWith64MiB(benchmark::State& state) {
    const auto loop = archive::KeyLoop(state.range(0));
    if (!archive::KeyLoopAvailable(loop)) {
        state.SkipWithError("loop not compiled in");
        return;
    }
    WarmBuffers& buffers = Buffers();
    for (auto _ : state) {
        archive::DescrambleWith(loop, buffers.source.get(), buffers.target.get(), kBytes / 4, kSeedA, kSeedB);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_DescrambleWith64MiB)
    ->ArgName("loop")
    ->DenseRange(int(archive::KeyLoop::kPortable), int(archive::KeyLoop::kSse2))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Whether `variant` gives the library's words, at an output that takes an
// aligning head and with a tail: a variant that is wrong is not measured.
bool VariantMatchesTheLibrary(DescrambleVariant variant) {
    constexpr std::size_t kWords = 4099;
    const std::byte* source = Buffers().source.get() + 1;
    std::vector<std::byte> expected(4 * kWords);
    std::vector<std::byte> actual(4 * kWords + 8);
    archive::Descramble(source, expected.data(), kWords, kSeedA, kSeedB);
    DescrambleWithVariant(variant, source, actual.data() + 4, kWords, kSeedA, kSeedB);
    return std::memcmp(expected.data(), actual.data() + 4, expected.size()) == 0;
}

// Loops and stores the library leaves out. The argument is the variant
// (DescrambleVariant).
void BM_DescrambleVariant64MiB(benchmark::State& state) {
    const auto variant = DescrambleVariant(state.range(0));
    if (!VariantAvailable(variant)) {
        state.SkipWithError("variant not available on this processor");
        return;
    }
    if (!VariantMatchesTheLibrary(variant)) {
        state.SkipWithError("variant gives other words than the library");
        return;
    }
    WarmBuffers& buffers = Buffers();
    for (auto _ : state) {
        DescrambleWithVariant(variant, buffers.source.get(), buffers.target.get(), kBytes / 4, kSeedA, kSeedB);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_DescrambleVariant64MiB)
    ->ArgName("variant")
    ->DenseRange(int(DescrambleVariant::kSse2Streaming), int(DescrambleVariant::kAvx2Streaming))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doz::bench
