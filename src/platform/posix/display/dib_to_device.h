// Device-independent bitmaps as surfaces of the display's own format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/posix/display/surface.h"

namespace doz::platform::posix {

// A display colour's system palette entry on the 8-bit display.
using IndexOfColour = std::function<std::uint8_t(Rgb)>;

// The DIB as a top-down surface: 32-bit RGB when `toIndex` is empty, else
// system palette indices with each colour through `toIndex` (for DIBs of 8
// bits or fewer once per colour-table entry, not per pixel). nullopt when the
// DIB does not decode.
std::optional<Surface> DibToDevice(std::span<const std::byte> info, std::span<const std::byte> bits,
                                   const IndexOfColour& toIndex);

// A copy of the info with the height set to `rows` (keeping its direction)
// and the image size cleared: the header of `rows` scan lines of the DIB.
// nullopt for compressed DIBs, which cannot be cut.
std::optional<std::vector<std::byte>> InfoForRows(std::span<const std::byte> info, std::int32_t rows);

}  // namespace doz::platform::posix
