#include "platform/display.h"
#include "platform/win32/win32_display.h"

namespace doz::platform {

Display& DefaultDisplay() {
    // Stateless: GDI keeps the state.
    static win32::Win32Display display;
    return display;
}

}  // namespace doz::platform
