// Native hosts only: windows of the library's own display, for a host to
// paint into with the Dib family and to read back.
#include "doz2orar.h"

#include <algorithm>

#include "platform/posix/display/process_display.h"

namespace {

using doz::platform::DeviceContext;
using doz::platform::WindowHandle;
using doz::platform::posix::ProcessDisplay;

WindowHandle WindowOf(HWND window) { return WindowHandle{reinterpret_cast<std::uintptr_t>(window)}; }

}  // namespace

extern "C" {

DOZ2ORAR_API HWND DOZ2ORAR_CALL DozWindowCreate(int width, int height) {
    return reinterpret_cast<HWND>(std::uintptr_t(ProcessDisplay().CreateWindowSurface(width, height)));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL DozWindowDestroy(HWND window) {
    return ProcessDisplay().DestroyWindowSurface(WindowOf(window)) ? TRUE : FALSE;
}

DOZ2ORAR_API HDC DOZ2ORAR_CALL DozWindowGetDC(HWND window) {
    return reinterpret_cast<HDC>(std::uintptr_t(ProcessDisplay().GetDC(WindowOf(window))));
}

DOZ2ORAR_API int DOZ2ORAR_CALL DozWindowReleaseDC(HWND window, HDC dc) {
    return ProcessDisplay().ReleaseDC(WindowOf(window), DeviceContext{reinterpret_cast<std::uintptr_t>(dc)});
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL DozWindowGetPicture(HWND window, DWORD* pixels, int count) {
    if (pixels == nullptr || count < 0) return FALSE;
    const auto picture = ProcessDisplay().WindowPicture(WindowOf(window));
    if (!picture || picture->pixels.size() > std::size_t(count)) return FALSE;
    std::copy(picture->pixels.begin(), picture->pixels.end(), pixels);
    return TRUE;
}

}  // extern "C"
