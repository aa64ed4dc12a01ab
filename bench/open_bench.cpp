// Opening an archive of 100,000 entries, against one pass over the bytes of
// its table.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/packed_archive.h"
#include "platform/owned.h"
#include "platform/services.h"
#include "temp_archive.h"

namespace doz::bench {
namespace {

constexpr std::uint32_t kEntries = 100000;
constexpr std::uint32_t kTableOffset = 8 * archive::kViewAlignment;

// Every entry a key of its own (the most the index has to hold), each a
// small plain element.
archive::ArchiveLayout ManyEntriesLayout() {
    archive::ArchiveLayout layout;
    layout.copies.reserve(kEntries);
    const std::uint8_t types[] = {archive::kScenarioType, archive::kBitmapType, archive::kWaveType,
                                  archive::kMidiType, archive::kSysExType};
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        archive::PlacedCopy copy;
        copy.type = types[i % 5];
        char name[16];
        std::snprintf(name, sizeof name, "ELEMENT%06u", unsigned(i));
        copy.name = name;
        copy.offset = archive::kHeaderSize + 4 * i;
        copy.data.assign(4, std::byte(i));
        layout.copies.push_back(std::move(copy));
    }
    layout.tableOffset = kTableOffset;
    return layout;
}

TempArchive& ManyEntries() {
    static TempArchive archive(ManyEntriesLayout());
    return archive;
}

void BM_OpenArchive100k(benchmark::State& state) {
    const platform::Services services = platform::DefaultServices();
    const std::string& path = ManyEntries().Path();
    double bytesPerEntry = 0;
    for (auto _ : state) {
        auto opened = std::make_unique<archive::PackedArchive>(
            services.files, services.system,
            platform::OwnedHandle(services.files, services.files.OpenForReading(path)), 0);
        bytesPerEntry = double(opened->Index().MemoryUsage()) / double(opened->EntryCount());
        benchmark::DoNotOptimize(opened.get());
    }
    state.counters["index_bytes_per_entry"] = bytesPerEntry;
}
BENCHMARK(BM_OpenArchive100k)->UseRealTime()->Unit(benchmark::kMillisecond);

// The least an open can do: open the file, map its table, read every byte of
// it once, and let go of it all.
void BM_ReadTable100k(benchmark::State& state) {
    platform::Files& platform = platform::DefaultServices().files;
    const std::string& path = ManyEntries().Path();
    constexpr std::uint32_t kTableBytes = kEntries * archive::kEntrySize;
    for (auto _ : state) {
        const platform::OwnedHandle file(platform, platform.OpenForReading(path));
        const platform::OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
        const platform::OwnedView table(platform,
                                        platform.MapReadOnlyView(mapping.Get(), kTableOffset, kTableBytes));
        if (table.Get() == nullptr) {
            state.SkipWithError("cannot map the table");
            return;
        }
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < kTableBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, table.Get() + i, 8);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadTable100k)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doz::bench
