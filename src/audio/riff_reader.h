// Reads a RIFF element front to back, every read checked against its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "frame/little_endian.h"

namespace doz::audio {

// A four-character tag as one little-endian word.
constexpr std::uint32_t Tag(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

class RiffReader {
public:
    explicit RiffReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }

    // False (and nothing read) when fewer than four bytes remain.
    bool ReadWord(std::uint32_t& value) {
        if (Remaining() < 4) return false;
        value = frame::LoadLe32(bytes_.data() + offset_);
        offset_ += 4;
        return true;
    }
    // True when the next word is `tag`; it is then consumed.
    bool Expect(std::uint32_t tag) {
        std::uint32_t word = 0;
        return ReadWord(word) && word == tag;
    }
    // The next `count` bytes, or false when fewer remain.
    bool Take(std::size_t count, std::span<const std::byte>& out) {
        if (Remaining() < count) return false;
        out = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }

private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace doz::audio
