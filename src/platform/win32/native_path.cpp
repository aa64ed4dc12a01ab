#include "platform/native_path.h"

namespace doz::platform {

// Windows opens the path as it is.
std::string NativePath(std::string_view windowsPath) { return std::string(windowsPath); }

}  // namespace doz::platform
