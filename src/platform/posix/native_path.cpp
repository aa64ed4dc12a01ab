#include "platform/native_path.h"

#include "platform/posix/path_translation.h"

namespace doz::platform {

std::string NativePath(std::string_view windowsPath) {
    return posix::LocatePath(windowsPath);
}

}  // namespace doz::platform
