#include "platform/win32/win32_windowing.h"
#include "platform/windowing.h"

namespace doz::platform {

Windowing& DefaultWindowing() {
    // Stateless: USER32 keeps the state.
    static win32::Win32Windowing windowing;
    return windowing;
}

}  // namespace doz::platform
