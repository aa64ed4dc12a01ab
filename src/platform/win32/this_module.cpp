#include "platform/win32/native_handles.h"

// The linker places this symbol at the base of the image being linked.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace doz::platform::win32 {

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace doz::platform::win32
