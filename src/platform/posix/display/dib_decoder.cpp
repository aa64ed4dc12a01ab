#include "platform/posix/display/dib_decoder.h"

#include <array>

#include "frame/little_endian.h"
#include "platform/dib_measure.h"
#include "platform/posix/display/dib_rle.h"
#include "platform/posix/display/dib_rows.h"

namespace doz::platform::posix {
namespace {

// The bit-field masks start at offset 40 whatever the header: right after a
// 40-byte header, or inside a larger one (which the measure has checked to be
// long enough).
constexpr std::size_t kMasksOffset = 40;

std::int32_t Rows(const DibMeasure& dib) { return dib.height < 0 ? -dib.height : dib.height; }

// Measures the DIB and checks that its bits hold what the header asks for and
// that the picture is not too large to build.
std::optional<DibMeasure> MeasureFitting(std::span<const std::byte> info, std::span<const std::byte> bits) {
    std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size());
    if (!dib || dib->pixelBytes > bits.size()) return std::nullopt;
    if (std::uint64_t(dib->width) * std::uint64_t(Rows(*dib)) > kMaxDibPixels) return std::nullopt;
    return dib;
}

DibRows RowsOf(const DibMeasure& dib, std::span<const std::byte> bits) {
    DibRows rows;
    rows.bits = bits;
    rows.stride = (std::size_t(dib.width) * dib.bitCount + 31) / 32 * 4;
    rows.width = dib.width;
    rows.rows = Rows(dib);
    rows.topDown = dib.height < 0;
    return rows;
}

// The colour table as 0x00RRGGBB; entries are blue, green, red (and a
// reserved byte unless the header is a core one).
std::vector<std::uint32_t> ColourTable(const DibMeasure& dib, std::span<const std::byte> info) {
    std::vector<std::uint32_t> colours(dib.colourCount);
    const std::byte* entry = info.data() + dib.headerSize + dib.masksSize;
    for (std::uint32_t& colour : colours) {
        colour = std::to_integer<std::uint32_t>(entry[2]) << 16 | std::to_integer<std::uint32_t>(entry[1]) << 8 |
                 std::to_integer<std::uint32_t>(entry[0]);
        entry += dib.colourEntrySize;
    }
    return colours;
}

// The stored masks for BI_BITFIELDS; for BI_RGB, 5-5-5 at 16 bits and 8-8-8
// at 32 (24 bits are always blue, green, red).
ColourMasks MasksOf(const DibMeasure& dib, std::span<const std::byte> info) {
    if (dib.compression == DibCompression::kBitfields) {
        const std::byte* masks = info.data() + kMasksOffset;
        return {frame::LoadLe32(masks), frame::LoadLe32(masks + 4), frame::LoadLe32(masks + 8)};
    }
    if (dib.bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

}  // namespace

std::optional<IndexedImage> DecodeDibIndices(std::span<const std::byte> info, std::span<const std::byte> bits) {
    const std::optional<DibMeasure> dib = MeasureFitting(info, bits);
    if (!dib || dib->bitCount > 8) return std::nullopt;

    IndexedImage image;
    image.width = dib->width;
    image.height = Rows(*dib);
    // Zero-filled: what run-length data leaves unwritten shows entry 0.
    image.indices.assign(std::size_t(image.width) * std::size_t(image.height), 0);
    image.colours = ColourTable(*dib, info);
    if (dib->compression == DibCompression::kRle8 || dib->compression == DibCompression::kRle4) {
        const RleKind kind = dib->compression == DibCompression::kRle8 ? RleKind::kRle8 : RleKind::kRle4;
        DecodeRle(bits.first(std::size_t(dib->pixelBytes)), kind, image.width, image.height, image.indices);
    } else {
        UnpackIndexRows(RowsOf(*dib, bits), dib->bitCount, image.indices);
    }
    return image;
}

std::optional<RgbImage> DecodeDib(std::span<const std::byte> info, std::span<const std::byte> bits) {
    const std::optional<DibMeasure> dib = MeasureFitting(info, bits);
    if (!dib) return std::nullopt;
    if (dib->bitCount <= 8) {
        const std::optional<IndexedImage> indexed = DecodeDibIndices(info, bits);
        if (!indexed) return std::nullopt;
        return ExpandIndices(*indexed);
    }
    RgbImage image;
    image.width = dib->width;
    image.height = Rows(*dib);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    UnpackRgbRows(RowsOf(*dib, bits), dib->bitCount, MasksOf(*dib, info), image.pixels);
    return image;
}

RgbImage ExpandIndices(const IndexedImage& image) {
    // A full table of 256 entries, black past the stored ones, so that every
    // index finds an entry.
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < image.colours.size() && i < table.size(); ++i) table[i] = image.colours[i];

    RgbImage rgb;
    rgb.width = image.width;
    rgb.height = image.height;
    rgb.pixels.resize(image.indices.size());
    for (std::size_t i = 0; i < image.indices.size(); ++i) rgb.pixels[i] = table[image.indices[i]];
    return rgb;
}

}  // namespace doz::platform::posix
