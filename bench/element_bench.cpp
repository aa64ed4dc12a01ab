// Handing out elements of a packed archive, against the least that any
// reader of the same bytes has to do.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>

#include "archive/packed_archive.h"
#include "platform/owned.h"
#include "platform/services.h"
#include "platform/posix/unique_fd.h"
#include "temp_archive.h"

namespace doz::bench {
namespace {

constexpr std::uint32_t kLargeSize = std::uint32_t{64} << 20;
constexpr std::uint32_t kLargeOffset = archive::kViewAlignment;
constexpr std::uint32_t kSmallSize = 4096;
constexpr std::uint32_t kSmallOffset = kLargeOffset + kLargeSize;
constexpr char kLargeName[] = "LARGE";
constexpr char kSmallName[] = "SMALL";

archive::ArchiveLayout ElementLayout() {
    archive::ArchiveLayout layout;
    archive::PlacedCopy large;
    large.type = archive::kWaveType;
    large.name = kLargeName;
    large.offset = kLargeOffset;
    large.data.resize(kLargeSize);
    for (std::size_t i = 0; i < large.data.size(); ++i) large.data[i] = std::byte(i * 7 >> 2);
    large.seedA = 0x31415926;
    large.seedB = 0x27182818;
    layout.copies.push_back(std::move(large));

    archive::PlacedCopy small;
    small.type = archive::kBitmapType;
    small.name = kSmallName;
    small.offset = kSmallOffset;
    small.data.assign(kSmallSize, std::byte{0x42});
    layout.copies.push_back(std::move(small));

    layout.tableOffset = kSmallOffset + archive::kViewAlignment;
    return layout;
}

// The archive file, opened once as a PackedArchive, and once more as a plain
// file for the baselines.
struct ElementArchive {
    TempArchive file{ElementLayout()};
    platform::Files& platform = platform::DefaultServices().files;
    archive::PackedArchive archive{platform, platform::DefaultServices().system,
                                   platform::OwnedHandle(platform, platform.OpenForReading(file.Path())), 0};
    platform::OwnedHandle baselineFile{platform, platform.OpenForReading(file.Path())};
    platform::OwnedHandle baselineMapping{platform, platform.CreateReadOnlyMapping(baselineFile.Get())};

    ElementArchive() {
        if (!baselineMapping.Valid()) throw std::runtime_error("cannot map the benchmark archive");
    }
};

ElementArchive& Archive() {
    static ElementArchive archive;
    return archive;
}

void BM_GetElementScrambled64MiB(benchmark::State& state) {
    ElementArchive& a = Archive();
    for (auto _ : state) {
        const std::byte* block = a.archive.GetElement(archive::kWaveType, kLargeName);
        benchmark::DoNotOptimize(block);
        a.archive.FreeElement(block);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_GetElementScrambled64MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

// What any reader of a copied element does: map the range, allocate, copy,
// free, unmap.
void BM_MapAllocateCopy64MiB(benchmark::State& state) {
    ElementArchive& a = Archive();
    for (auto _ : state) {
        const platform::OwnedView view(a.platform,
                                       a.platform.MapReadOnlyView(a.baselineMapping.Get(), kLargeOffset, kLargeSize));
        if (view.Get() == nullptr) {
            state.SkipWithError("cannot map the element");
            return;
        }
        auto buffer = std::make_unique_for_overwrite<std::byte[]>(kLargeSize);
        std::memcpy(buffer.get(), view.Get(), kLargeSize);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_MapAllocateCopy64MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GetElementPlainSmall(benchmark::State& state) {
    ElementArchive& a = Archive();
    for (auto _ : state) {
        const std::byte* block = a.archive.GetElement(archive::kBitmapType, kSmallName);
        benchmark::DoNotOptimize(block);
        a.archive.FreeElement(block);
    }
}
BENCHMARK(BM_GetElementPlainSmall)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A bare mmap and munmap of the same range of the file.
void BM_MmapMunmapSmall(benchmark::State& state) {
    ElementArchive& a = Archive();
    const platform::posix::UniqueFd fd(::open(a.file.Path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    for (auto _ : state) {
        void* view = ::mmap(nullptr, kSmallSize, PROT_READ, MAP_SHARED, fd.Get(), kSmallOffset);
        if (view == MAP_FAILED) {
            state.SkipWithError("cannot map the element");
            break;
        }
        benchmark::DoNotOptimize(view);
        ::munmap(view, kSmallSize);
    }
}
BENCHMARK(BM_MmapMunmapSmall)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace doz::bench
