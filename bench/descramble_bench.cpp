// Descrambling 64 MiB between warm buffers, against memcpy between the same
// buffers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "archive/descramble.h"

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
                            kSeedB, archive::OutputMemory::kInUse);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Descramble64MiB)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every loop with both kinds of store, to see what each contributes.
// Arguments: the loop (KeyLoop), then 1 for streaming stores.
void BM_DescrambleWith64MiB(benchmark::State& state) {
    const auto loop = archive::KeyLoop(state.range(0));
    const auto stores = state.range(1) != 0 ? archive::Stores::kStreaming : archive::Stores::kCached;
    if (!archive::KeyLoopAvailable(loop)) {
        state.SkipWithError("loop not available on this processor");
        return;
    }
    WarmBuffers& buffers = Buffers();
    for (auto _ : state) {
        archive::DescrambleWith(loop, stores, buffers.source.get(), buffers.target.get(), kBytes / 4, kSeedA,
                                kSeedB);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_DescrambleWith64MiB)
    ->ArgNames({"loop", "streaming"})
    ->ArgsProduct({{int(archive::KeyLoop::kPortable), int(archive::KeyLoop::kSse2), int(archive::KeyLoop::kAvx2)},
                   {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doz::bench
