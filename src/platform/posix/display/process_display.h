// The one display of the process, as an X server is one for its clients:
// every window and device context of the process lives on it, and every
// window of the window manager has its surface there once the display is in
// use (a host's first call that draws or makes windows brings it in).
#pragma once

#include "platform/posix/display/gdi_engine.h"

namespace doz::platform::posix {

GdiEngine& ProcessDisplay();

// Chooses true colour (the default) or the 8-bit palette display; false once
// the first window or device context has been made.
bool ChooseProcessDisplayKind(DisplayKind kind);

}  // namespace doz::platform::posix
