// The numbers of the GDI interface that the native display answers to, with
// the values Windows gives them.
#pragma once

#include <cstdint>

namespace doz::platform::posix::gdi {

// GetObjectType, GetCurrentObject.
inline constexpr std::uint32_t kObjDc = 3;
inline constexpr std::uint32_t kObjPalette = 5;
inline constexpr std::uint32_t kObjBitmap = 7;
inline constexpr std::uint32_t kObjMemoryDc = 10;

// GetStockObject.
inline constexpr int kDefaultPalette = 15;

// GetDeviceCaps.
inline constexpr int kHorzRes = 8;
inline constexpr int kVertRes = 10;
inline constexpr int kBitsPixel = 12;
inline constexpr int kPlanes = 14;
inline constexpr int kNumColors = 24;
inline constexpr int kRasterCaps = 38;
inline constexpr int kSizePalette = 104;
inline constexpr int kNumReserved = 106;
inline constexpr int kRcPalette = 0x0100;

// CreateDIBitmap, CreateDIBSection, SetDIBitsToDevice, GetDIBits.
inline constexpr std::uint32_t kCbmInit = 4;
inline constexpr std::uint32_t kDibRgbColors = 0;

// GetPixel, GetNearestPaletteIndex.
inline constexpr std::uint32_t kClrInvalid = 0xFFFFFFFF;

// The screen the display pretends to be.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

}  // namespace doz::platform::posix::gdi
