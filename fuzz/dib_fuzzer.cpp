// Arbitrary bytes as a device-independent bitmap: the header, masks and
// colour table followed by the pixel bits, as they follow each other in a
// BMP file after its file header. The input is split where the measured
// colour table ends, and each part goes to the decoder in a buffer of its
// own, so that a read past either one shows.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/dib_measure.h"
#include "platform/posix/display/dib_decoder.h"

namespace {

using doz::platform::posix::DecodeDib;
using doz::platform::posix::DecodeDibIndices;
using doz::platform::posix::ExpandIndices;

// Larger pictures only take time to fill; the decoder's limit is tested
// elsewhere.
constexpr std::uint64_t kLargestPicture = std::uint64_t(1) << 16;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    const auto dib = doz::platform::MeasureDib(bytes, size);
    const std::size_t split = dib ? std::size_t(dib->tableEnd) : size;
    if (dib) {
        const std::uint64_t rows = dib->height < 0 ? std::uint64_t(-std::int64_t(dib->height)) : std::uint64_t(dib->height);
        if (std::uint64_t(dib->width) * rows > kLargestPicture) return 0;
    }
    const std::vector<std::byte> info(bytes, bytes + split);
    const std::vector<std::byte> bits(bytes + split, bytes + size);

    const auto rgb = DecodeDib(info, bits);
    const auto indexed = DecodeDibIndices(info, bits);
    if (!rgb) {
        Check(!indexed);
        return 0;
    }
    Check(rgb->width > 0 && rgb->height > 0);
    Check(rgb->pixels.size() == std::size_t(rgb->width) * std::size_t(rgb->height));
    for (std::uint32_t pixel : rgb->pixels) Check(pixel <= 0xFFFFFF);
    // A palettized DIB shows its indices looked up in its table.
    Check(indexed.has_value() == (dib->bitCount <= 8));
    if (indexed) {
        Check(indexed->indices.size() == rgb->pixels.size());
        Check(indexed->colours.size() == dib->colourCount);
        Check(ExpandIndices(*indexed).pixels == rgb->pixels);
    }
    return 0;
}
