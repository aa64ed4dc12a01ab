// The engine's drawing: bitmaps from DIBs, DIB sections, pixels and BitBlt.
#include <cstring>
#include <unordered_map>

#include "platform/dib_measure.h"
#include "platform/posix/display/dib_to_device.h"
#include "platform/posix/display/gdi_constants.h"
#include "platform/posix/display/gdi_engine.h"

namespace doz::platform::posix {
namespace {


std::int32_t Rows(std::int32_t height) { return height < 0 ? -height : height; }

}  // namespace

std::uint8_t GdiEngine::SystemIndexFor(const PaletteObject& palette, Rgb colour) const {
    const std::uint32_t entry = NearestColour(palette.colours, colour);
    if (palette.realized && entry < palette.systemIndex.size()) return palette.systemIndex[entry];
    return system_.NearestInUse(palette.colours[entry]);
}

Rgb GdiEngine::ColourOfValue(const Surface& surface, std::uint32_t value) const {
    if (surface.format == PixelFormat::kIndex8 && surface.systemIndices) return system_.Colour(value & 0xFF);
    return surface.ColourOf(value);
}

ValueConverter GdiEngine::ConverterTo(const Surface& destination, const DcObject& dc, const Surface& source) const {
    const auto colourOf = [this, &source](std::uint32_t value) { return ColourOfValue(source, value); };
    switch (destination.format) {
        case PixelFormat::kRgb24:
        case PixelFormat::kRgb32: return colourOf;
        case PixelFormat::kMono:
            return [colourOf](std::uint32_t value) { return colourOf(value) == 0xFFFFFF ? 1u : 0u; };
        case PixelFormat::kIndex8: break;
    }
    if (destination.systemIndices) {
        return [this, colourOf, palette = dc.palette, known = std::unordered_map<Rgb, std::uint8_t>()](
                   std::uint32_t value) mutable -> std::uint32_t {
            const Rgb colour = colourOf(value);
            auto [it, added] = known.try_emplace(colour, 0);
            if (added) it->second = SystemIndexFor(*palette, colour);
            return it->second;
        };
    }
    return [colourOf, &destination](std::uint32_t value) { return NearestColour(destination.table, colourOf(value)); };
}

GdiObject GdiEngine::CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info, std::span<const std::byte> bits) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<PaletteObject> palette = palettes_.at(stockPalette_);
    if (dc != kNoDeviceContext) {
        DcObject* context = FindDc(dc);
        if (context == nullptr) return kNoObject;
        palette = context->palette;
    }
    IndexOfColour toIndex;
    if (kind_ == DisplayKind::kPalette8) {
        toIndex = [this, &palette](Rgb colour) { return SystemIndexFor(*palette, colour); };
    }
    std::optional<Surface> surface = DibToDevice(info, bits, toIndex);
    if (!surface) return kNoObject;
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = std::move(*surface);
    const std::uintptr_t handle = NextHandle();
    bitmaps_.emplace(handle, std::move(bitmap));
    return GdiObject{handle};
}

DibSection GdiEngine::CreateDIBSection(DeviceContext dc, std::span<const std::byte> info) {
    const std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size());
    if (!dib || dib->compression != DibCompression::kRgb) return {};
    PixelFormat format;
    switch (dib->bitCount) {
        case 8: format = PixelFormat::kIndex8; break;
        case 24: format = PixelFormat::kRgb24; break;
        case 32: format = PixelFormat::kRgb32; break;
        default: return {};
    }
    std::optional<Surface> surface = MakeSurface(dib->width, Rows(dib->height), format, dib->height > 0);
    if (!surface) return {};
    if (format == PixelFormat::kIndex8) {
        // Entries the table leaves out are black.
        surface->table.assign(256, 0);
        const std::byte* table = info.data() + (dib->tableEnd - std::uint64_t(dib->colourCount) * dib->colourEntrySize);
        for (std::uint32_t i = 0; i < dib->colourCount && i < 256; ++i) {
            const std::byte* e = table + std::size_t(i) * dib->colourEntrySize;
            surface->table[i] = RgbOf(std::uint8_t(e[2]), std::uint8_t(e[1]), std::uint8_t(e[0]));
        }
    }
    std::lock_guard lock(mutex_);
    if (dc != kNoDeviceContext && FindDc(dc) == nullptr) return {};
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = std::move(*surface);
    const std::span<std::byte> memory(bitmap->surface.bytes);
    const std::uintptr_t handle = NextHandle();
    bitmaps_.emplace(handle, std::move(bitmap));
    return {GdiObject{handle}, memory};
}

int GdiEngine::SetDIBitsToDevice(DeviceContext dc, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan,
                                 std::uint32_t lines, std::span<const std::byte> bits,
                                 std::span<const std::byte> info) {
    const std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size());
    if (!dib || lines == 0) return 0;
    const std::int64_t total = Rows(dib->height);
    if (startScan >= total) return 0;
    const auto available = std::int32_t(std::min<std::int64_t>(lines, total - startScan));
    // Whole DIBs go as they are; a band of scan lines gets a header of its own.
    std::optional<std::vector<std::byte>> bandInfo;
    if (available != total) {
        bandInfo = InfoForRows(info, available);
        if (!bandInfo) return 0;
    }
    const std::span<const std::byte> header = bandInfo ? std::span<const std::byte>(*bandInfo) : info;

    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    Surface* destination = context == nullptr ? nullptr : SurfaceOf(*context);
    if (destination == nullptr) return 0;
    IndexOfColour toIndex;
    if (destination->format == PixelFormat::kIndex8 && destination->systemIndices) {
        toIndex = [this, palette = context->palette](Rgb colour) { return SystemIndexFor(*palette, colour); };
    }
    const std::optional<Surface> band = DibToDevice(header, bits, toIndex);
    if (!band) return 0;
    // The band's first row, and the source's top row, in rows of the whole
    // picture counted from its top.
    const bool topDown = dib->height < 0;
    const std::int64_t bandTop = topDown ? std::int64_t(startScan) : total - startScan - available;
    const std::int64_t sourceTop = topDown ? std::int64_t(ySrc) : total - std::int64_t(ySrc) - height;
    const std::int64_t bandSourceY = sourceTop - bandTop;
    if (bandSourceY < INT32_MIN || bandSourceY > INT32_MAX) return available;
    BlitArea area{x, y, width, height, xSrc, std::int32_t(bandSourceY)};
    if (ClipBlit(area, *destination, &*band)) {
        Blit(*destination, &*band, area, *RasterOp::FromCode(0xCC0020),
             ConverterTo(*destination, *context, *band));
    }
    return available;
}

int GdiEngine::GetDIBits(DeviceContext dc, GdiObject bitmap, std::uint32_t startScan, std::uint32_t lines,
                         std::span<std::byte> bits, std::span<const std::byte> info) {
    const std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size());
    if (!dib || dib->compression != DibCompression::kRgb || (dib->bitCount != 24 && dib->bitCount != 32)) return 0;
    std::lock_guard lock(mutex_);
    const auto found = FindBitmap(bitmap);
    if (FindDc(dc) == nullptr || !found) return 0;
    const Surface& s = found->surface;
    if (startScan >= std::uint32_t(s.height)) return 0;
    const auto count = std::int32_t(std::min<std::uint64_t>(lines, std::uint64_t(s.height) - startScan));
    const std::size_t bytesPerPixel = dib->bitCount / 8;
    const std::size_t stride = (std::size_t(s.width) * bytesPerPixel + 3) / 4 * 4;
    if (bits.size() / stride < std::size_t(count)) return 0;
    const bool topDown = dib->height < 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t scan = std::int32_t(startScan) + i;
        const std::int32_t row = topDown ? scan : s.height - 1 - scan;
        std::byte* out = bits.data() + std::size_t(i) * stride;
        std::memset(out, 0, stride);
        for (std::int32_t x = 0; x < s.width; ++x) {
            const Rgb c = ColourOfValue(s, s.Get(x, row));
            std::byte* p = out + std::size_t(x) * bytesPerPixel;
            p[0] = std::byte(c);
            p[1] = std::byte(c >> 8);
            p[2] = std::byte(c >> 16);
        }
    }
    return count;
}

std::uint32_t GdiEngine::GetPixel(DeviceContext dc, std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    Surface* s = context == nullptr ? nullptr : SurfaceOf(*context);
    if (s == nullptr || x < 0 || y < 0 || x >= s->width || y >= s->height) return gdi::kClrInvalid;
    return ColorRefOf(ColourOfValue(*s, s->Get(x, y)));
}

bool GdiEngine::BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, DeviceContext source, std::int32_t sourceX, std::int32_t sourceY,
                       std::uint32_t rop) {
    const std::optional<RasterOp> op = RasterOp::FromCode(rop);
    if (!op) return false;
    std::lock_guard lock(mutex_);
    DcObject* to = FindDc(destination);
    Surface* target = to == nullptr ? nullptr : SurfaceOf(*to);
    if (target == nullptr) return false;
    const Surface* from = nullptr;
    if (op->NeedsSource()) {
        DcObject* sourceDc = FindDc(source);
        from = sourceDc == nullptr ? nullptr : SurfaceOf(*sourceDc);
        if (from == nullptr) return false;
    }
    BlitArea area{x, y, width, height, sourceX, sourceY};
    if (!ClipBlit(area, *target, from)) return true;
    const ValueConverter convert =
        from != nullptr && !target->SameValuesAs(*from) ? ConverterTo(*target, *to, *from) : ValueConverter();
    Blit(*target, from, area, *op, convert);
    return true;
}

bool GdiEngine::GdiFlush() { return true; }

}  // namespace doz::platform::posix
