// The MIDI player's recursive lock. Natively std::recursive_mutex; on
// Windows the library's mutex, a critical section, which the owning thread
// may enter again.
#pragma once

#ifdef _WIN32
#include "frame/mutex.h"
#else
#include <mutex>
#endif

namespace doz::audio {

#ifdef _WIN32
using RecursiveLock = frame::Mutex;
#else
using RecursiveLock = std::recursive_mutex;
#endif

}  // namespace doz::audio
