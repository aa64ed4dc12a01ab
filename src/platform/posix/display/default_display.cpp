#include "platform/display.h"
#include "platform/posix/display/posix_display.h"
#include "platform/posix/display/process_display.h"

namespace doz::platform {

Display& DefaultDisplay() {
    // Stateless: the process's display engine keeps the state.
    static posix::PosixDisplay display(posix::ProcessDisplay());
    return display;
}

}  // namespace doz::platform
