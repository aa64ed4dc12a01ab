// Reading numbers and runs of bytes from a span, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::midi {

// What a ByteCursor raises when fewer bytes are left than asked for; the
// readers turn it into a MidiFormatError that says what was cut short.
struct InputCutShort {};

class ByteCursor {
public:
    // `base`: the offset of the span's first byte in the whole input.
    explicit ByteCursor(std::span<const std::byte> bytes, std::uint64_t base = 0)
        : bytes_(bytes), base_(base) {}

    std::size_t Left() const { return bytes_.size() - position_; }
    bool AtEnd() const { return Left() == 0; }
    std::uint64_t Offset() const { return base_ + position_; }

    std::span<const std::byte> Take(std::size_t count) {
        if (count > Left()) throw InputCutShort{};
        const auto taken = bytes_.subspan(position_, count);
        position_ += count;
        return taken;
    }
    std::uint8_t Byte() { return std::uint8_t(Take(1)[0]); }
    std::uint8_t PeekByte() const {
        if (AtEnd()) throw InputCutShort{};
        return std::uint8_t(bytes_[position_]);
    }
    std::uint16_t Big16() {
        const auto b = Take(2);
        return std::uint16_t(std::uint8_t(b[0]) << 8 | std::uint8_t(b[1]));
    }
    std::uint32_t Big32() {
        const auto b = Take(4);
        return std::uint32_t(std::uint8_t(b[0])) << 24 | std::uint32_t(std::uint8_t(b[1])) << 16 |
               std::uint32_t(std::uint8_t(b[2])) << 8 | std::uint32_t(std::uint8_t(b[3]));
    }
    std::uint32_t Little32() {
        const auto b = Take(4);
        return std::uint32_t(std::uint8_t(b[0])) | std::uint32_t(std::uint8_t(b[1])) << 8 |
               std::uint32_t(std::uint8_t(b[2])) << 16 | std::uint32_t(std::uint8_t(b[3])) << 24;
    }

private:
    std::span<const std::byte> bytes_;
    std::uint64_t base_ = 0;
    std::size_t position_ = 0;
};

}  // namespace doz::midi
