#include "platform/platform.h"
#include "platform/win32/win32_platform.h"

namespace doz::platform {

Platform& DefaultPlatform() {
    // Stateless; one instance serves every thread.
    static win32::Win32Platform platform;
    return platform;
}

}  // namespace doz::platform
