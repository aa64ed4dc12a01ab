#include "png_picture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "tool_error.h"

namespace vuv2 {
namespace {

// libpng's simplified interface; its resources go with the holder.
class SimplePng {
public:
    SimplePng() { image_.version = PNG_IMAGE_VERSION; }
    SimplePng(const SimplePng&) = delete;
    SimplePng& operator=(const SimplePng&) = delete;
    ~SimplePng() { png_image_free(&image_); }
    png_image* operator->() { return &image_; }
    png_image* Get() { return &image_; }

private:
    png_image image_{};
};

std::uint32_t OverBlack(std::uint32_t channel, std::uint32_t alpha) {
    return (channel * alpha + 127) / 255;
}

}  // namespace

bool LooksLikePng(std::span<const std::byte> bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

Picture DecodePng(std::span<const std::byte> bytes, const std::string& name) {
    SimplePng png;
    if (png_image_begin_read_from_memory(png.Get(), bytes.data(), bytes.size()) == 0) {
        throw ToolError(name + ": not a readable PNG file (" + png->message + ")");
    }
    const std::uint64_t pixelCount = std::uint64_t(png->width) * png->height;
    if (pixelCount == 0 || pixelCount > kMaxPicturePixels) {
        throw ToolError(name + ": " + std::to_string(png->width) + "x" +
                        std::to_string(png->height) + " pixels; a bitmap element takes 1 to " +
                        std::to_string(kMaxPicturePixels) + " pixels");
    }
    png->format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(std::size_t(pixelCount) * 4);
    if (png_image_finish_read(png.Get(), nullptr, rgba.data(), 0, nullptr) == 0) {
        throw ToolError(name + ": not a readable PNG file (" + png->message + ")");
    }
    Picture picture;
    picture.width = png->width;
    picture.height = png->height;
    picture.pixels.resize(std::size_t(pixelCount));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const png_byte* p = &rgba[4 * i];
        const std::uint32_t alpha = p[3];
        if (alpha != 255) ++picture.translucentPixels;
        picture.pixels[i] = OverBlack(p[0], alpha) << 16 | OverBlack(p[1], alpha) << 8 |
                            OverBlack(p[2], alpha);
    }
    return picture;
}

std::vector<std::byte> EncodePng(const Picture& picture) {
    std::vector<unsigned char> rgb(std::size_t(picture.width) * picture.height * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<unsigned char>(picture.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(picture.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(picture.pixels[i]);
    }
    SimplePng png;
    png->width = picture.width;
    png->height = picture.height;
    png->format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(png.Get(), nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) {
        throw ToolError(std::string("cannot encode the PNG picture: ") + png->message);
    }
    std::vector<std::byte> bytes(size);
    if (png_image_write_to_memory(png.Get(), bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
        throw ToolError(std::string("cannot encode the PNG picture: ") + png->message);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace vuv2
