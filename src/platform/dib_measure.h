// The sizes a device-independent bitmap's header implies: how long the header
// with its masks and colour table is, and how many pixel bytes it asks for.
// Whoever hands a DIB to the display checks these against the bytes it has;
// the display's own calls take no lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace doz::platform {

enum class DibCompression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

struct DibMeasure {
    std::uint32_t headerSize = 0;       // 12 (core), 40 (info), 108 (V4), 124 (V5), ...
    bool core = false;                  // a core header: 16-bit sizes, 3-byte colours
    std::int32_t width = 0;
    std::int32_t height = 0;            // negative: top-down
    std::uint16_t bitCount = 0;
    DibCompression compression = DibCompression::kRgb;
    std::uint32_t colourCount = 0;      // entries in the colour table
    std::uint32_t colourEntrySize = 4;  // 3 for core headers
    std::uint32_t masksSize = 0;        // bit-field masks stored after a 40-byte header
    std::uint64_t tableEnd = 0;         // header + masks + colour table, in bytes
    std::uint64_t pixelBytes = 0;       // what the pixel bits must hold
};

// Measures the DIB whose header starts at `header`, of which `available`
// bytes may be read. nullopt for anything that is not a DIB of the kinds a
// Windows 95-era file holds (core, info, V4 and V5 headers; 1, 4, 8, 16, 24
// and 32 bits; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS), for sizes that do
// not fit, and for a header or colour table that runs past `available`.
std::optional<DibMeasure> MeasureDib(const std::byte* header, std::size_t available);

}  // namespace doz::platform
