// The mutex of this library. Natively it is std::mutex. On Windows it is a
// critical section: the compiler used there implements no std::mutex that
// loads on the Windows 95 family, whereas critical sections exist on every
// Windows. Works with std::lock_guard and std::unique_lock.
#pragma once

#ifndef _WIN32
#include <mutex>
#endif

namespace doz::frame {

#ifdef _WIN32

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    // No try_lock: TryEnterCriticalSection is missing from the Windows 95
    // family, and a DLL importing it does not load there.

private:
    // Storage for the CRITICAL_SECTION, so that this header need not pull in
    // <windows.h>; the implementation checks size and alignment.
    alignas(void*) unsigned char section_[6 * sizeof(void*)];
};

#else

using Mutex = std::mutex;

#endif

}  // namespace doz::frame
