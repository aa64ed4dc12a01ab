#include "platform/platform.h"
#include "platform/posix/posix_platform.h"

namespace doz::platform {

Platform& DefaultPlatform() {
    static posix::PosixPlatform platform;
    return platform;
}

}  // namespace doz::platform
