// Win32 numbers that the window manager understands: messages, styles,
// flags, indices and error codes, with their Windows values.
#pragma once

#include <cstdint>

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

namespace wm {
inline constexpr std::uint32_t kNull = 0x0000;
inline constexpr std::uint32_t kCreate = 0x0001;
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kMove = 0x0003;
inline constexpr std::uint32_t kSize = 0x0005;
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kQuit = 0x0012;
inline constexpr std::uint32_t kShowWindow = 0x0018;
inline constexpr std::uint32_t kNcCreate = 0x0081;
inline constexpr std::uint32_t kNcDestroy = 0x0082;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kUser = 0x0400;
inline constexpr std::uint32_t kApp = 0x8000;
}  // namespace wm

namespace ws {
inline constexpr std::uint32_t kOverlapped = 0x00000000;
inline constexpr std::uint32_t kPopup = 0x80000000;
inline constexpr std::uint32_t kChild = 0x40000000;
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kOverlappedWindow = 0x00CF0000;
}  // namespace ws

namespace swp {
inline constexpr std::uint32_t kNoSize = 0x0001;
inline constexpr std::uint32_t kNoMove = 0x0002;
inline constexpr std::uint32_t kNoZOrder = 0x0004;
inline constexpr std::uint32_t kNoRedraw = 0x0008;
inline constexpr std::uint32_t kShowWindow = 0x0040;
inline constexpr std::uint32_t kHideWindow = 0x0080;
}  // namespace swp

namespace sw {
inline constexpr std::int32_t kHide = 0;
inline constexpr std::int32_t kShowNormal = 1;
inline constexpr std::int32_t kShow = 5;
}  // namespace sw

namespace gwl {
inline constexpr std::int32_t kWndProc = -4;
inline constexpr std::int32_t kHwndParent = -8;
inline constexpr std::int32_t kId = -12;
inline constexpr std::int32_t kStyle = -16;
inline constexpr std::int32_t kExStyle = -20;
inline constexpr std::int32_t kUserData = -21;
}  // namespace gwl

// PeekMessageA's removal flags.
inline constexpr std::uint32_t kPmNoRemove = 0;
inline constexpr std::uint32_t kPmRemove = 1;

// A message filter that takes only messages posted to the thread itself.
inline constexpr WindowHandle kThreadMessagesOnly = static_cast<WindowHandle>(-1);

// CW_USEDEFAULT, taken here as 0.
inline constexpr std::int32_t kUseDefault = static_cast<std::int32_t>(0x80000000u);

// Wait results and the unlimited time-out.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 258;

namespace error {
inline constexpr std::int32_t kAccessDenied = 5;               // ERROR_ACCESS_DENIED
inline constexpr std::int32_t kInvalidParameter = 87;          // ERROR_INVALID_PARAMETER
inline constexpr std::int32_t kInvalidWindowHandle = 1400;     // ERROR_INVALID_WINDOW_HANDLE
inline constexpr std::int32_t kTopLevelChild = 1406;           // ERROR_TLW_WITH_WSCHILD
inline constexpr std::int32_t kCannotFindClass = 1407;         // ERROR_CANNOT_FIND_WND_CLASS
inline constexpr std::int32_t kWindowOfOtherThread = 1408;     // ERROR_WINDOW_OF_OTHER_THREAD
inline constexpr std::int32_t kClassAlreadyExists = 1410;      // ERROR_CLASS_ALREADY_EXISTS
inline constexpr std::int32_t kClassDoesNotExist = 1411;       // ERROR_CLASS_DOES_NOT_EXIST
inline constexpr std::int32_t kClassHasWindows = 1412;         // ERROR_CLASS_HAS_WINDOWS
inline constexpr std::int32_t kInvalidIndex = 1413;            // ERROR_INVALID_INDEX
inline constexpr std::int32_t kInvalidThreadId = 1444;         // ERROR_INVALID_THREAD_ID
}  // namespace error

// MAKELPARAM(low, high), as a zero-extended LPARAM.
constexpr std::intptr_t MakeLParam(std::int32_t low, std::int32_t high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(low & 0xFFFF));
}

}  // namespace doz::platform::posix
