#include "platform/posix/display/dib_rows.h"

#include "platform/posix/display/channel_scale.h"

namespace doz::platform::posix {
namespace {

std::uint32_t Byte(const std::byte* p) { return std::to_integer<std::uint32_t>(*p); }

// The stored row that shows as picture row `row` (0 at the top).
const std::byte* StoredRow(const DibRows& rows, std::int32_t row) {
    const std::int32_t stored = rows.topDown ? row : rows.rows - 1 - row;
    return rows.bits.data() + std::size_t(stored) * rows.stride;
}

void UnpackIndexRow(const std::byte* in, std::uint16_t bitCount, std::int32_t width, std::uint8_t* out) {
    switch (bitCount) {
        case 1:
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = std::uint8_t(Byte(in + x / 8) >> (7 - x % 8) & 1);
            }
            break;
        case 4:
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = std::uint8_t(Byte(in + x / 2) >> (x % 2 == 0 ? 4 : 0) & 0x0F);
            }
            break;
        default:
            for (std::int32_t x = 0; x < width; ++x) out[x] = std::uint8_t(Byte(in + x));
            break;
    }
}

struct ChannelScales {
    explicit ChannelScales(const ColourMasks& masks) : red(masks.red), green(masks.green), blue(masks.blue) {}
    std::uint32_t operator()(std::uint32_t pixel) const { return red(pixel) << 16 | green(pixel) << 8 | blue(pixel); }

    ChannelScale red, green, blue;
};

void Unpack16(const std::byte* in, std::int32_t width, const ChannelScales& scales, std::uint32_t* out) {
    for (std::int32_t x = 0; x < width; ++x, in += 2) out[x] = scales(Byte(in) | Byte(in + 1) << 8);
}

void Unpack24(const std::byte* in, std::int32_t width, std::uint32_t* out) {
    for (std::int32_t x = 0; x < width; ++x, in += 3) {
        out[x] = Byte(in + 2) << 16 | Byte(in + 1) << 8 | Byte(in);
    }
}

std::uint32_t Read32(const std::byte* p) { return Byte(p) | Byte(p + 1) << 8 | Byte(p + 2) << 16 | Byte(p + 3) << 24; }

// The usual layout, blue, green, red and a byte left over, needs no scaling.
bool PlainXrgb(const ColourMasks& masks) {
    return masks.red == 0xFF0000 && masks.green == 0xFF00 && masks.blue == 0xFF;
}

void Unpack32(const std::byte* in, std::int32_t width, const ChannelScales* scales, std::uint32_t* out) {
    if (scales == nullptr) {
        for (std::int32_t x = 0; x < width; ++x, in += 4) out[x] = Read32(in) & 0xFFFFFF;
        return;
    }
    for (std::int32_t x = 0; x < width; ++x, in += 4) out[x] = (*scales)(Read32(in));
}

}  // namespace

void UnpackIndexRows(const DibRows& rows, std::uint16_t bitCount, std::span<std::uint8_t> indices) {
    for (std::int32_t row = 0; row < rows.rows; ++row) {
        UnpackIndexRow(StoredRow(rows, row), bitCount, rows.width,
                       indices.data() + std::size_t(row) * std::size_t(rows.width));
    }
}

void UnpackRgbRows(const DibRows& rows, std::uint16_t bitCount, const ColourMasks& masks,
                   std::span<std::uint32_t> pixels) {
    const ChannelScales scales(masks);
    const bool plain = bitCount == 32 && PlainXrgb(masks);
    for (std::int32_t row = 0; row < rows.rows; ++row) {
        const std::byte* in = StoredRow(rows, row);
        std::uint32_t* out = pixels.data() + std::size_t(row) * std::size_t(rows.width);
        switch (bitCount) {
            case 16: Unpack16(in, rows.width, scales, out); break;
            case 24: Unpack24(in, rows.width, out); break;
            default: Unpack32(in, rows.width, plain ? nullptr : &scales, out); break;
        }
    }
}

}  // namespace doz::platform::posix
