#include "frame/mutex.h"

#include <windows.h>

namespace doz::frame {
namespace {

static_assert(sizeof(CRITICAL_SECTION) <= 6 * sizeof(void*));
static_assert(alignof(CRITICAL_SECTION) <= alignof(void*));

CRITICAL_SECTION* Section(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

}  // namespace

Mutex::Mutex() { InitializeCriticalSection(Section(section_)); }

Mutex::~Mutex() { DeleteCriticalSection(Section(section_)); }

void Mutex::lock() { EnterCriticalSection(Section(section_)); }

void Mutex::unlock() { LeaveCriticalSection(Section(section_)); }

}  // namespace doz::frame
