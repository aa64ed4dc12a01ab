// Little-endian numbers in byte buffers, as every file format of the library
// stores them; the loads need no alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::frame {

inline std::uint16_t LoadLe16(const std::byte* p) {
    return std::uint16_t(std::to_integer<std::uint16_t>(p[0]) | std::to_integer<std::uint16_t>(p[1]) << 8);
}

inline std::uint32_t LoadLe32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

inline void StoreLe32(std::byte* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::byte(v >> (8 * i));
}

}  // namespace doz::frame
