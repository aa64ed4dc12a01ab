// CreateSemaphoreW for the Windows 95 family.
//
// Why: the runtime's own locks (thread-local storage, exception tables,
// static initialisation) wait on semaphores made with CreateSemaphoreW, which
// the Windows 95 family exports but does not implement: there the call fails
// and a contended lock would not wait. The runtime only ever makes unnamed
// semaphores, which CreateSemaphoreA makes on every Windows.
//
// How: this file defines the import slot through which the runtime calls
// CreateSemaphoreW (__imp__CreateSemaphoreW@16) and fills it with a
// replacement, so the linker takes this definition instead of kernel32's and
// the DLL does not import CreateSemaphoreW at all. Since nothing refers to
// the replacement by name, a static library would never pull this object in;
// src/CMakeLists.txt therefore builds it as an object library and puts the
// object itself on the link line of everything that links the logic (the
// DLL and the Windows test programs). Windows builds only.
#include <windows.h>

namespace doz::frame {
namespace {

HANDLE WINAPI CreateUnnamedSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount,
                                     LONG maximumCount, LPCWSTR name) {
    if (name != nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    return CreateSemaphoreA(attributes, initialCount, maximumCount, nullptr);
}

}  // namespace

extern "C" {
extern decltype(&CreateUnnamedSemaphore) const runtimeCreateSemaphore
    __asm__("__imp__CreateSemaphoreW@16");
decltype(&CreateUnnamedSemaphore) const runtimeCreateSemaphore = CreateUnnamedSemaphore;
}

}  // namespace doz::frame
