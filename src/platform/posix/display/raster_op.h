// Raster operations of BitBlt that combine source and destination only.
//
// Bits 16-23 of a ROP code give the result for every combination of pattern,
// source and destination bit (pattern 0xF0, source 0xCC, destination 0xAA);
// like GDI, the display reads only these bits and ignores the low word. An
// operation whose result does not depend on the pattern has equal nibbles;
// its low nibble is the function of source and destination: bit 0 for S=0
// D=0, bit 1 for S=0 D=1, bit 2 for S=1 D=0, bit 3 for S=1 D=1.
#pragma once

#include <cstdint>
#include <optional>

namespace doz::platform::posix {

class RasterOp {
public:
    // nullopt for an operation that depends on the pattern.
    static std::optional<RasterOp> FromCode(std::uint32_t rop);

    bool NeedsSource() const { return (function_ & 3) != (function_ >> 2); }
    bool IsSourceCopy() const { return function_ == 0xC; }
    // Applied bit by bit to whole pixel values.
    std::uint32_t Apply(std::uint32_t source, std::uint32_t destination) const {
        std::uint32_t result = 0;
        if (function_ & 1) result |= ~source & ~destination;
        if (function_ & 2) result |= ~source & destination;
        if (function_ & 4) result |= source & ~destination;
        if (function_ & 8) result |= source & destination;
        return result;
    }

private:
    explicit RasterOp(std::uint8_t function) : function_(function) {}
    std::uint8_t function_;
};

}  // namespace doz::platform::posix
