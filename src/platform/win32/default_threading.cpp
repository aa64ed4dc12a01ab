#include "platform/threading.h"
#include "platform/win32/win32_threading.h"

namespace doz::platform {

Threading& DefaultThreading() {
    // Stateless: the system keeps the state.
    static win32::Win32Threading threading;
    return threading;
}

}  // namespace doz::platform
