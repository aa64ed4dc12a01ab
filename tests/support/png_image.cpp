#include "support/png_image.h"

#include <png.h>


namespace doz::test {
namespace {

// libpng's simplified interface; the structure's resources are freed when it
// goes out of scope.
class SimplePng {
public:
    SimplePng() {
        image_.version = PNG_IMAGE_VERSION;
    }
    SimplePng(const SimplePng&) = delete;
    SimplePng& operator=(const SimplePng&) = delete;
    ~SimplePng() { png_image_free(&image_); }

    png_image& operator*() { return image_; }
    png_image* operator->() { return &image_; }

private:
    png_image image_{};
};

}  // namespace

std::optional<PngImage> ReadPng(const std::filesystem::path& path) {
    SimplePng png;
    if (png_image_begin_read_from_file(&*png, path.string().c_str()) == 0) return std::nullopt;
    png->format = PNG_FORMAT_RGB;
    const std::size_t stride = std::size_t(png->width) * 3;
    std::vector<png_byte> rgb(stride * png->height);
    if (png_image_finish_read(&*png, nullptr, rgb.data(), png_int_32(stride), nullptr) == 0) return std::nullopt;

    PngImage image;
    image.width = png->width;
    image.height = png->height;
    image.pixels.resize(std::size_t(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    return image;
}

bool WritePng(const std::filesystem::path& path, const PngImage& image) {
    if (image.pixels.size() != std::size_t(image.width) * image.height) return false;
    std::vector<png_byte> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[3 * i] = png_byte(image.pixels[i] >> 16);
        rgb[3 * i + 1] = png_byte(image.pixels[i] >> 8);
        rgb[3 * i + 2] = png_byte(image.pixels[i]);
    }
    SimplePng png;
    png->width = image.width;
    png->height = image.height;
    png->format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&*png, path.string().c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace doz::test
