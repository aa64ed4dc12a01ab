// Builds small device-independent bitmaps byte by byte for the tests: a
// header, masks and colour table in one vector, the pixel bits in another,
// each exactly as long as its content so that a read past it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace doz::test {

struct DibHeader {
    std::uint32_t size = 40;  // 12 writes a core header
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    // Written at offset 40 of headers of 52 bytes or more.
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

inline void AppendLe16(std::vector<std::byte>& out, std::uint32_t value) {
    out.push_back(std::byte(value));
    out.push_back(std::byte(value >> 8));
}
inline void AppendLe32(std::vector<std::byte>& out, std::uint32_t value) {
    AppendLe16(out, value);
    AppendLe16(out, value >> 16);
}

inline std::vector<std::byte> HeaderBytes(const DibHeader& h) {
    std::vector<std::byte> out;
    AppendLe32(out, h.size);
    if (h.size == 12) {
        AppendLe16(out, std::uint32_t(h.width));
        AppendLe16(out, std::uint32_t(h.height));
        AppendLe16(out, 1);
        AppendLe16(out, h.bitCount);
        return out;
    }
    AppendLe32(out, std::uint32_t(h.width));
    AppendLe32(out, std::uint32_t(h.height));
    AppendLe16(out, 1);
    AppendLe16(out, h.bitCount);
    AppendLe32(out, h.compression);
    AppendLe32(out, h.imageSize);
    AppendLe32(out, 2835);
    AppendLe32(out, 2835);
    AppendLe32(out, h.coloursUsed);
    AppendLe32(out, 0);
    if (h.size >= 52) {
        AppendLe32(out, h.redMask);
        AppendLe32(out, h.greenMask);
        AppendLe32(out, h.blueMask);
    }
    out.resize(h.size);
    return out;
}

// Colours given as 0xRRGGBB, stored blue, green, red (and a fourth byte
// unless `core`).
inline void AppendColours(std::vector<std::byte>& out, std::initializer_list<std::uint32_t> colours,
                          bool core = false) {
    for (std::uint32_t colour : colours) {
        out.push_back(std::byte(colour));
        out.push_back(std::byte(colour >> 8));
        out.push_back(std::byte(colour >> 16));
        if (!core) out.push_back(std::byte{0x5A});  // the reserved byte is never shown
    }
}

inline std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int value : values) out.push_back(std::byte(value));
    return out;
}

}  // namespace doz::test
