#include "bmp_picture.h"

#include <cstdlib>

#include "tool_error.h"

namespace vuv2 {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;

std::uint32_t Le16(std::span<const std::byte> bytes, std::size_t at) {
    return std::to_integer<std::uint32_t>(bytes[at]) |
           std::to_integer<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t Le32(std::span<const std::byte> bytes, std::size_t at) {
    return Le16(bytes, at) | Le16(bytes, at + 2) << 16;
}

// The picture's size as the info header gives it, taken before decoding so
// that a too large picture gets its own message.
std::uint64_t StatedPixels(std::span<const std::byte> bytes) {
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize) return 0;
    if (Le32(bytes, kFileHeaderSize) == kCoreHeaderSize) {
        return std::uint64_t(Le16(bytes, 18)) * Le16(bytes, 20);
    }
    if (bytes.size() < kFileHeaderSize + 16) return 0;
    const auto width = std::int64_t(std::int32_t(Le32(bytes, 18)));
    const auto height = std::int64_t(std::int32_t(Le32(bytes, 22)));
    return std::uint64_t(std::llabs(width)) * std::uint64_t(std::llabs(height));
}

}  // namespace

bool LooksLikeBmp(std::span<const std::byte> bytes) {
    return bytes.size() >= 2 && bytes[0] == std::byte{'B'} && bytes[1] == std::byte{'M'};
}

Picture DecodeBmp(std::span<const std::byte> bytes, const std::string& name) {
    if (StatedPixels(bytes) > kMaxPicturePixels) {
        throw ToolError(name + ": the picture has more than " +
                        std::to_string(kMaxPicturePixels) + " pixels");
    }
    const std::size_t bitsOffset = bytes.size() >= kFileHeaderSize ? Le32(bytes, 10) : 0;
    if (bitsOffset < kFileHeaderSize || bitsOffset > bytes.size()) {
        throw ToolError(name + ": not a readable BMP file (the pixel offset lies outside it)");
    }
    const auto decoded = doz::platform::posix::DecodeDib(
        bytes.subspan(kFileHeaderSize, bitsOffset - kFileHeaderSize), bytes.subspan(bitsOffset));
    if (!decoded) throw ToolError(name + ": not a readable BMP file");
    if (decoded->width <= 0 || decoded->height <= 0) {
        throw ToolError(name + ": the picture is empty");
    }
    Picture picture;
    picture.width = std::uint32_t(decoded->width);
    picture.height = std::uint32_t(decoded->height);
    picture.pixels = decoded->pixels;
    return picture;
}

}  // namespace vuv2
