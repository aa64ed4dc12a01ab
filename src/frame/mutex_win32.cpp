#include "frame/mutex.h"

#include <windows.h>

namespace doz::frame {
namespace {

static_assert(sizeof(CRITICAL_SECTION) <= 6 * sizeof(void*));
static_assert(alignof(CRITICAL_SECTION) <= alignof(void*));

CRITICAL_SECTION* Section(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

// The runtime's own locks (thread-local storage, exception tables, static
// initialisation) wait on semaphores made with CreateSemaphoreW, which the
// Windows 95 family exports but does not implement: there a contended lock
// would not wait. They only ever make unnamed ones, which CreateSemaphoreA
// makes everywhere.
HANDLE WINAPI CreateUnnamedSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount,
                                     LONG maximumCount, LPCWSTR name) {
    if (name != nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    return CreateSemaphoreA(attributes, initialCount, maximumCount, nullptr);
}

}  // namespace

// Takes the place of the import slot through which the runtime calls
// CreateSemaphoreW. This file is always linked in wherever the runtime's locks
// are, since the library's own Mutex lives here.
extern "C" {
extern decltype(&CreateUnnamedSemaphore) const runtimeCreateSemaphore
    __asm__("__imp__CreateSemaphoreW@16");
decltype(&CreateUnnamedSemaphore) const runtimeCreateSemaphore = CreateUnnamedSemaphore;
}

Mutex::Mutex() { InitializeCriticalSection(Section(section_)); }

Mutex::~Mutex() { DeleteCriticalSection(Section(section_)); }

void Mutex::lock() { EnterCriticalSection(Section(section_)); }

void Mutex::unlock() { LeaveCriticalSection(Section(section_)); }

}  // namespace doz::frame
