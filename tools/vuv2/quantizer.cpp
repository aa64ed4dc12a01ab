#include "quantizer.h"

#include <libimagequant.h>

#include <memory>

#include "tool_error.h"

namespace vuv2 {
namespace {

struct AttrFree {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFree {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFree {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

void Check(liq_error status, const char* step) {
    if (status != LIQ_OK) {
        throw ToolError(std::string("the colour quantizer failed (") + step + ", error " +
                        std::to_string(int(status)) + ")");
    }
}

}  // namespace

QuantizedPicture Quantize(const Picture& picture, int maxColours) {
    std::vector<unsigned char> rgba(picture.pixels.size() * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        rgba[4 * i] = static_cast<unsigned char>(picture.pixels[i] >> 16);
        rgba[4 * i + 1] = static_cast<unsigned char>(picture.pixels[i] >> 8);
        rgba[4 * i + 2] = static_cast<unsigned char>(picture.pixels[i]);
        rgba[4 * i + 3] = 255;
    }
    const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
    if (!attr) throw ToolError("the colour quantizer failed (out of memory)");
    Check(liq_set_max_colors(attr.get(), maxColours), "colour count");
    Check(liq_set_quality(attr.get(), 0, 100), "quality");
    const std::unique_ptr<liq_image, ImageFree> image(liq_image_create_rgba(
        attr.get(), rgba.data(), int(picture.width), int(picture.height), 0));
    if (!image) throw ToolError("the colour quantizer refused the picture");
    liq_result* raw = nullptr;
    Check(liq_image_quantize(image.get(), attr.get(), &raw), "quantizing");
    const std::unique_ptr<liq_result, ResultFree> result(raw);
    Check(liq_set_dithering_level(result.get(), 1.0f), "dithering");

    QuantizedPicture out;
    out.indices.resize(picture.pixels.size());
    Check(liq_write_remapped_image(result.get(), image.get(), out.indices.data(),
                                   out.indices.size()),
          "remapping");
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        out.palette.push_back(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
    }
    for (std::uint8_t index : out.indices) {
        if (index >= out.palette.size()) throw ToolError("the colour quantizer gave a bad index");
    }
    return out;
}

}  // namespace vuv2
