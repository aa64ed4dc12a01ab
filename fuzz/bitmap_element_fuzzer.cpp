// Arbitrary bytes as one bitmap element: opened through the bitmap registry
// over the native display, painted into a small window on the true-colour
// and on the 8-bit display, and closed. The element is a block of its own,
// exactly as long as the input, so that a read past it shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/element_source.h"
#include "dib/bitmap_registry.h"
#include "frame/error.h"
#include "platform/dib_measure.h"
#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/display/posix_display.h"

namespace {

using doz::platform::posix::DisplayKind;
using doz::platform::posix::GdiEngine;
using doz::platform::posix::PosixDisplay;

// Larger pictures only take time to decode; the decoder's limit is tested
// elsewhere.
constexpr std::uint64_t kLargestPicture = std::uint64_t(1) << 16;
constexpr std::size_t kFileHeaderSize = 14;

// Hands out the input as the one element, whatever its name.
class OneElementSource final : public doz::archive::ElementSource {
public:
    OneElementSource(const std::uint8_t* data, std::size_t size)
        : block_(std::make_unique<std::byte[]>(size)), size_(std::uint32_t(size)) {
        if (size != 0) std::memcpy(block_.get(), data, size);
    }
    const std::byte* GetElement(std::uint8_t, const char*) override { return block_.get(); }
    void FreeElement(const void*) override {}
    std::uint32_t GetSize(const void* block) override { return block == block_.get() ? size_ : 0; }

private:
    std::unique_ptr<std::byte[]> block_;
    std::uint32_t size_;
};

bool TooLarge(const std::uint8_t* data, std::size_t size) {
    if (size <= kFileHeaderSize) return false;
    const auto dib = doz::platform::MeasureDib(reinterpret_cast<const std::byte*>(data) + kFileHeaderSize,
                                               size - kFileHeaderSize);
    if (!dib) return false;
    const std::uint64_t rows = dib->height < 0 ? std::uint64_t(-std::int64_t(dib->height)) : std::uint64_t(dib->height);
    return std::uint64_t(dib->width) * rows > kLargestPicture;
}

void PaintOn(DisplayKind kind, OneElementSource& source) {
    GdiEngine engine(kind);
    PosixDisplay display(engine);
    doz::dib::BitmapRegistry registry(display);
    doz::dib::ImageHandle image = nullptr;
    try {
        image = registry.Open(source, "ELEMENT");
    } catch (const doz::frame::Error&) {
        return;
    }
    const doz::platform::WindowHandle window = engine.CreateWindowSurface(16, 16);
    registry.ChangePalette(window, false);
    const doz::platform::DeviceContext dc = engine.GetDC(window);
    registry.BeginPaint(image, dc);
    registry.Paint(image, 0, 0, nullptr, 0xCC0020);
    const doz::platform::Rectangle part{1, 1, 9, 5};
    registry.Paint(image, -3, 2, &part, 0x660046);
    registry.EndPaint(image);
    engine.ReleaseDC(window, dc);
    if (!engine.WindowPicture(window)) __builtin_trap();
    registry.Close(image);
    engine.DestroyWindowSurface(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFF || TooLarge(data, size)) return 0;
    OneElementSource source(data, size);
    PaintOn(DisplayKind::kTrueColour, source);
    PaintOn(DisplayKind::kPalette8, source);
    return 0;
}
