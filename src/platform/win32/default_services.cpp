#include "platform/services.h"
#include "platform/win32/win32_platform.h"

namespace doz::platform {

Services DefaultServices() {
    // Stateless; one instance serves every thread.
    static win32::Win32Platform platform;
    return Services{platform, platform};
}

}  // namespace doz::platform
