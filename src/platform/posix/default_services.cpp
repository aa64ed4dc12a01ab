#include "platform/posix/posix_platform.h"
#include "platform/services.h"

namespace doz::platform {

Services DefaultServices() {
    static posix::PosixPlatform platform;
    return Services{platform, platform};
}

}  // namespace doz::platform
