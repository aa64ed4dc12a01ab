// Which systems the packed archives accept, from the version word of
// GetVersion.
#pragma once

#include <cstdint>

namespace doz::platform::win32 {

// Bit 31 marks the Windows 95 family; the low byte is the major version.
inline constexpr std::uint32_t kWindows9xFamilyBit = 0x80000000u;
inline constexpr std::uint32_t kMinimumMajorVersion = 4;

// True for the Windows 95 family at major version 4 or later.
constexpr bool VersionQualifies(std::uint32_t versionWord) {
    return (versionWord & kWindows9xFamilyBit) != 0 &&
           (versionWord & 0xFFu) >= kMinimumMajorVersion;
}

}  // namespace doz::platform::win32
