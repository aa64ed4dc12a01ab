// RedrawWindow over the window manager, which keeps every window's update
// rectangle: RDW_INVALIDATE adds to it (so that WM_PAINT follows),
// RDW_VALIDATE takes from it, RDW_UPDATENOW sends WM_PAINT at once when
// something needs painting. With RDW_ALLCHILDREN the same is done to every
// descendant, for the part of the area that it covers (children after their
// parent), as Windows does.
#pragma once

#include <cstdint>

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

inline constexpr std::uint32_t kRedrawValidate = 0x0008;   // RDW_VALIDATE
inline constexpr std::uint32_t kRedrawUpdateNow = 0x0100;  // RDW_UPDATENOW

// `area` null: the whole client area. False for a window that is not there.
bool RedrawWindow(WindowHandle window, const Rect* area, std::uint32_t flags);

}  // namespace doz::platform::posix
