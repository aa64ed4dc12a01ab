#include "element_encoder.h"

namespace vuv2 {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

class ByteWriter {
public:
    void Byte(unsigned value) { bytes_.push_back(std::byte(value & 0xFF)); }
    void Le16(std::uint32_t value) {
        Byte(value);
        Byte(value >> 8);
    }
    void Le32(std::uint32_t value) {
        Le16(value);
        Le16(value >> 16);
    }
    void Text(const char* text) {
        for (; *text != '\0'; ++text) Byte(static_cast<unsigned char>(*text));
    }
    std::vector<std::byte> Take() { return std::move(bytes_); }

private:
    std::vector<std::byte> bytes_;
};

}  // namespace

std::vector<std::byte> EncodeBitmapElement(const IndexedPicture& picture) {
    const std::uint32_t colourCount = std::uint32_t(picture.colours.size());
    const std::uint32_t stride = (picture.width + 3) & ~3u;
    const std::uint32_t bitsOffset = std::uint32_t(kFileHeaderSize + kInfoHeaderSize) + 4 * colourCount;
    const std::uint32_t bitsSize = stride * picture.height;
    const std::uint32_t colourUseOffset = bitsOffset + bitsSize;

    ByteWriter out;
    out.Text("BM");
    out.Le32(colourUseOffset);  // the size field: where the colour-use block starts
    out.Le32(0);                // reserved
    out.Le32(bitsOffset);

    out.Le32(kInfoHeaderSize);
    out.Le32(picture.width);
    out.Le32(picture.height);  // positive: bottom-up rows
    out.Le16(1);               // planes
    out.Le16(8);               // bits a pixel
    out.Le32(0);               // BI_RGB
    out.Le32(bitsSize);
    out.Le32(0);  // pixels a metre, across and down
    out.Le32(0);
    out.Le32(colourCount);  // colours used
    out.Le32(0);            // colours important: all
    for (std::uint32_t colour : picture.colours) {
        out.Byte(colour);        // blue
        out.Byte(colour >> 8);   // green
        out.Byte(colour >> 16);  // red
        out.Byte(0);
    }
    for (std::uint32_t row = picture.height; row-- > 0;) {
        const std::size_t start = std::size_t(row) * picture.width;
        for (std::uint32_t x = 0; x < picture.width; ++x) out.Byte(picture.indices[start + x]);
        for (std::uint32_t pad = picture.width; pad < stride; ++pad) out.Byte(0);
    }

    out.Text("WPAL");
    out.Le32(colourCount);
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        out.Byte(picture.colours[i] >> 16);  // red
        out.Byte(picture.colours[i] >> 8);   // green
        out.Byte(picture.colours[i]);        // blue
        out.Byte(0);
        out.Le32(picture.counts[i]);
    }
    return out.Take();
}

}  // namespace vuv2
