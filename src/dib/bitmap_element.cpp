#include "dib/bitmap_element.h"

#include <cstring>

#include "frame/little_endian.h"
#include "platform/dib_measure.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::dib {
namespace {

constexpr std::size_t kColourUseHeaderSize = 8;  // "WPAL" and the entry count
constexpr std::size_t kColourUseEntryBytes = 8;

}  // namespace

BitmapElementLayout MeasureBitmapElement(const char* name, const std::byte* element,
                                         std::uint32_t size) {
    // An element too short to hold the two letters is not a BMP file either.
    if (size < 2 || std::memcmp(element, "BM", 2) != 0) {
        DOZ_RAISE("%s: BMPではありません", name);
    }
    // The colour-use block must reach at least to the end of its first entry.
    // The sum is taken in 64 bits: a block offset near 4 GiB must not wrap
    // round and pass.
    const std::uint32_t blockOffset = size >= 6 ? frame::LoadLe32(element + 2) : 0;
    if (size < 6 || std::uint64_t(size) < std::uint64_t(blockOffset) + 16 ||
        std::memcmp(element + blockOffset, "WPAL", 4) != 0) {
        DOZ_RAISE("%s: WP情報がありません", name);
    }
    const auto colourCount = std::int32_t(frame::LoadLe32(element + blockOffset + 4));
    const std::uint64_t entriesEnd = std::uint64_t(blockOffset) + kColourUseHeaderSize +
                                     (colourCount > 0 ? std::uint64_t(colourCount) : 0) * kColourUseEntryBytes;
    if (entriesEnd > size) DOZ_RAISE("%s: WP情報が不正です", name);

    // The info header, its masks and colour table must lie in the element,
    // and so must every pixel byte the header asks for.
    const std::optional<platform::DibMeasure> dib =
        size >= kFileHeaderSize ? platform::MeasureDib(element + kFileHeaderSize, size - kFileHeaderSize)
                                : std::nullopt;
    if (!dib) DOZ_RAISE("%s: BMPヘッダが不正です", name);
    const std::uint32_t bitsOffset = frame::LoadLe32(element + 10);
    if (std::uint64_t(bitsOffset) + dib->pixelBytes > size) {
        DOZ_RAISE("%s: ビットマップデータが不正です", name);
    }

    BitmapElementLayout layout;
    layout.infoLength = std::uint32_t(dib->tableEnd);
    layout.bitsOffset = bitsOffset;
    layout.bitsLength = std::uint32_t(dib->pixelBytes);
    // Width and height are read where an info header keeps them, as stored.
    layout.width = std::int32_t(frame::LoadLe32(element + 18));
    layout.height = std::int32_t(frame::LoadLe32(element + 22));
    layout.colourTableOffset = std::uint32_t(blockOffset + kColourUseHeaderSize);
    layout.colourCount = colourCount;
    return layout;
}

}  // namespace doz::dib
