// Native hosts only: the display's own calls, which Windows has no
// counterpart of.
#include <algorithm>

#include "exports/native_handles.h"

extern "C" {

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseDisplay(int kind) {
    using doz::platform::posix::DisplayKind;
    if (kind != DOZ_DISPLAY_TRUE_COLOUR && kind != DOZ_DISPLAY_PALETTE8) return FALSE;
    const DisplayKind chosen = kind == DOZ_DISPLAY_PALETTE8 ? DisplayKind::kPalette8 : DisplayKind::kTrueColour;
    return doz::platform::posix::ChooseProcessDisplayKind(chosen) ? TRUE : FALSE;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetWindowPicture(HWND window, DWORD* pixels, int count) {
    if (pixels == nullptr || count < 0) return FALSE;
    const auto picture = doz::exports::Engine().WindowPicture(doz::exports::DisplayWindowOf(window));
    if (!picture || picture->pixels.size() > std::size_t(count)) return FALSE;
    std::copy(picture->pixels.begin(), picture->pixels.end(), pixels);
    return TRUE;
}

}  // extern "C"
