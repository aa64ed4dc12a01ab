#include "platform/posix/posix_threading.h"
#include "platform/posix/posix_windowing.h"
#include "platform/threading.h"
#include "platform/windowing.h"

namespace doz::platform {

Windowing& DefaultWindowing() {
    // Stateless: the process's window manager keeps the state.
    static posix::PosixWindowing windowing;
    return windowing;
}

Threading& DefaultThreading() {
    static posix::PosixThreading threading;
    return threading;
}

}  // namespace doz::platform
