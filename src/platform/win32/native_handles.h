// Conversions between the platform layer's handle values and the Win32
// handle types they stand for. Each handle value is the Win32 handle itself.
#pragma once

#include "platform/win32/win32_api.h"

#include <cstdint>

#include "platform/display.h"
#include "platform/midi_stream_output.h"
#include "platform/threading.h"
#include "platform/wave_output.h"

namespace doz::platform::win32 {

inline HWND ToNative(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}
inline WindowHandle FromNative(HWND window) {
    return WindowHandle{reinterpret_cast<std::uintptr_t>(window)};
}

inline HANDLE ToNative(EventHandle event) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(event));
}
inline EventHandle EventFromNative(HANDLE event) {
    return EventHandle{reinterpret_cast<std::uintptr_t>(event)};
}

inline HWAVEOUT ToNative(WaveOutHandle device) {
    return reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(device));
}
inline WaveOutHandle FromNative(HWAVEOUT device) {
    return WaveOutHandle{reinterpret_cast<std::uintptr_t>(device)};
}

inline HMIDISTRM ToNative(MidiStreamHandle stream) {
    return reinterpret_cast<HMIDISTRM>(static_cast<std::uintptr_t>(stream));
}
inline MidiStreamHandle FromNative(HMIDISTRM stream) {
    return MidiStreamHandle{reinterpret_cast<std::uintptr_t>(stream)};
}

// The module this code is linked into (the DLL, or a test program): the
// instance its window classes and windows belong to.
HINSTANCE ThisModule();

}  // namespace doz::platform::win32
