// GetCurrentThreadId: the calling thread's system-wide identifier.
#pragma once

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

ThreadId CurrentThreadId();

}  // namespace doz::platform::posix
