// Painting bitmap elements through the native display, against a memcpy of
// the pixel bytes involved; and opening an image against a shared palette
// that already holds many colours.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/element_source.h"
#include "dib/bitmap_registry.h"
#include "frame/little_endian.h"
#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/display/posix_display.h"

namespace doz::bench {
namespace {

using platform::posix::DisplayKind;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// Elements served straight from memory: the benchmarks measure the bitmap
// code, not an element source.
class MemorySource final : public archive::ElementSource {
public:
    std::map<std::string, std::vector<std::byte>> elements;

    const std::byte* GetElement(std::uint8_t, const char* name) override {
        const auto& bytes = elements.at(name);
        sizes_[bytes.data()] = std::uint32_t(bytes.size());
        return bytes.data();
    }
    void FreeElement(const void*) override {}
    std::uint32_t GetSize(const void* block) override { return sizes_.at(block); }

private:
    std::map<const void*, std::uint32_t> sizes_;
};

// An 8-bit bitmap element of width x height whose colour table and
// colour-use block list `colours` distinct colours, numbered from `first`.
std::vector<std::byte> BitmapElement(std::int32_t width, std::int32_t height, std::uint32_t colours,
                                     std::uint32_t first = 0) {
    const std::uint32_t tableColours = colours < 256 ? colours : 256;
    const std::size_t header = 14 + 40 + 4 * std::size_t(tableColours);
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    const std::size_t pixels = stride * std::size_t(height);
    std::vector<std::byte> b(header + pixels + 8 + 8 * std::size_t(colours));
    std::memcpy(b.data(), "BM", 2);
    frame::StoreLe32(&b[2], std::uint32_t(header + pixels));
    frame::StoreLe32(&b[10], std::uint32_t(header));
    frame::StoreLe32(&b[14], 40);
    frame::StoreLe32(&b[18], std::uint32_t(width));
    frame::StoreLe32(&b[22], std::uint32_t(height));
    b[26] = std::byte(1);
    b[28] = std::byte(8);
    frame::StoreLe32(&b[46], tableColours);
    const auto colour = [first](std::uint32_t i) { return (first + i) * 2654435761u & 0xFFFFFF; };
    for (std::uint32_t i = 0; i < tableColours; ++i) frame::StoreLe32(&b[54 + 4 * i], colour(i));
    for (std::size_t i = 0; i < pixels; ++i) b[header + i] = std::byte(i * 7 % tableColours);
    std::byte* block = &b[header + pixels];
    std::memcpy(block, "WPAL", 4);
    frame::StoreLe32(block + 4, colours);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint32_t c = colour(i);
        // The key's bytes are red, green, blue: the table's are blue, green, red.
        frame::StoreLe32(block + 8 + 8 * i, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16);
        frame::StoreLe32(block + 12 + 8 * i, 1 + i % 97);
    }
    return b;
}

// One display of either kind with a window of the picture's size.
struct Stage {
    explicit Stage(DisplayKind kind) : engine(kind) {
        source.elements["PICTURE"] = BitmapElement(kWidth, kHeight, 236);
        source.elements["SMALL"] = BitmapElement(16, 16, 236, 1u << 20);
        window = engine.CreateWindowSurface(kWidth, kHeight);
        dc = engine.GetDC(window);
    }
    ~Stage() {
        engine.ReleaseDC(window, dc);
        engine.DestroyWindowSurface(window);
    }

    platform::posix::GdiEngine engine;
    platform::posix::PosixDisplay display{engine};
    dib::BitmapRegistry registry{display};
    MemorySource source;
    platform::WindowHandle window{};
    platform::DeviceContext dc{};
};

void BM_DibBeginPaintUncached(benchmark::State& state) {
    Stage stage(state.range(0) == 0 ? DisplayKind::kTrueColour : DisplayKind::kPalette8);
    const dib::ImageHandle image = stage.registry.Open(stage.source, "PICTURE");
    for (auto _ : state) {
        state.PauseTiming();
        stage.registry.ChangePalette(stage.window, false);  // drops the cached bitmap
        state.ResumeTiming();
        stage.registry.BeginPaint(image, stage.dc);
        stage.registry.EndPaint(image);
    }
    stage.registry.Close(image);
}
BENCHMARK(BM_DibBeginPaintUncached)->ArgName("palette8")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The pixel bytes of the 640 x 480 8-bit picture.
void BM_MemcpyPictureBits(benchmark::State& state) {
    std::vector<std::byte> from(std::size_t(kWidth) * kHeight, std::byte{1});
    std::vector<std::byte> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPictureBits)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DibPaintCached(benchmark::State& state) {
    Stage stage(DisplayKind::kTrueColour);
    const dib::ImageHandle image = stage.registry.Open(stage.source, "PICTURE");
    stage.registry.BeginPaint(image, stage.dc);
    for (auto _ : state) stage.registry.Paint(image, 0, 0, nullptr, 0x00CC0020);  // SRCCOPY
    stage.registry.EndPaint(image);
    stage.registry.Close(image);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_DibPaintCached)->UseRealTime()->Unit(benchmark::kMillisecond);

// The window's pixel bytes on a true-colour display.
void BM_MemcpyWindowBytes(benchmark::State& state) {
    std::vector<std::byte> from(std::size_t(kWidth) * kHeight * 4, std::byte{1});
    std::vector<std::byte> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(from.size()));
}
BENCHMARK(BM_MemcpyWindowBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

// DibOpen + DibClose of a small image while the shared palette holds N
// colours already (from one image that stays open).
void BM_DibOpenCloseWithColours(benchmark::State& state) {
    Stage stage(DisplayKind::kTrueColour);
    const auto colours = std::uint32_t(state.range(0));
    stage.source.elements["MANY"] = BitmapElement(1, 1, colours, 1u << 22);
    const dib::ImageHandle many = stage.registry.Open(stage.source, "MANY");
    for (auto _ : state) stage.registry.Close(stage.registry.Open(stage.source, "SMALL"));
    stage.registry.Close(many);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DibOpenCloseWithColours)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Complexity()
    ->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace doz::bench
