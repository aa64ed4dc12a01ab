#include "platform/posix/window/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace doz::platform::posix {

// The kernel's thread id, like Windows' a small number unique among the
// running threads.
ThreadId CurrentThreadId() {
    thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

}  // namespace doz::platform::posix
