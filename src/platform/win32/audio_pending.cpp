// Stand-ins until the Windows backends of windows, threads, wave output and
// MIDI stream output are merged: windows and threads pass straight to USER32
// and KERNEL32; the outputs answer that there is no device, so the players
// switch themselves off.
#include <cstddef>  // midi_stream_output.h uses std::byte without including it
#include <cstdio>

#include "platform/midi_stream_output.h"
#include "platform/mm_result.h"
#include "platform/threading.h"
#include "platform/wave_output.h"
#include "platform/windowing.h"

#include <windows.h>

// The interfaces' names, not the ANSI/wide macros of <windows.h>.
#undef RegisterClass
#undef UnregisterClass
#undef CreateWindowEx
#undef DefWindowProc
#undef SendMessage
#undef PostMessage
#undef PeekMessage
#undef GetMessage
#undef DispatchMessage
#undef CreateEvent

namespace doz::platform {

namespace {

HWND Hwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowHandle Logic(HWND window) { return WindowHandle{reinterpret_cast<std::uintptr_t>(window)}; }

MSG ToMsg(const WindowMessage& m) {
    MSG out{};
    out.hwnd = Hwnd(m.window);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    out.time = m.time;
    out.pt = {m.x, m.y};
    return out;
}

WindowMessage FromMsg(const MSG& m) {
    return {Logic(m.hwnd), m.message, m.wParam, m.lParam, m.time, m.pt.x, m.pt.y};
}

class User32Windowing final : public Windowing {
public:
    std::int32_t LastError() override { return std::int32_t(::GetLastError()); }
    std::uint16_t RegisterClass(const char* name, std::uint32_t style,
                                WindowProcedure procedure) override {
        WNDCLASSA windowClass{};
        windowClass.style = style;
        windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(procedure));
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = name;
        return ::RegisterClassA(&windowClass);
    }
    bool UnregisterClass(const char* name) override {
        return ::UnregisterClassA(name, ::GetModuleHandleA(nullptr)) != FALSE;
    }
    WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title,
                                std::uint32_t style, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height, WindowHandle parent,
                                void* param) override {
        return Logic(::CreateWindowExA(exStyle, className, title, style, x, y, width, height,
                                       Hwnd(parent), nullptr, ::GetModuleHandleA(nullptr), param));
    }
    bool DestroyWindow(WindowHandle window) override { return ::DestroyWindow(Hwnd(window)) != FALSE; }
    std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override {
        return ::DefWindowProcA(Hwnd(window), message, wParam, lParam);
    }
    std::intptr_t SetWindowUserData(WindowHandle window, std::intptr_t value) override {
        return ::SetWindowLongA(Hwnd(window), GWL_USERDATA, LONG(value));
    }
    std::intptr_t GetWindowUserData(WindowHandle window) override {
        return ::GetWindowLongA(Hwnd(window), GWL_USERDATA);
    }
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                      std::int32_t y, std::int32_t width, std::int32_t height,
                      std::uint32_t flags) override {
        return ::SetWindowPos(Hwnd(window), Hwnd(insertAfter), x, y, width, height, flags) != FALSE;
    }
    WindowHandle GetParent(WindowHandle window) override { return Logic(::GetParent(Hwnd(window))); }
    bool ClientToScreen(WindowHandle window, ScreenPoint& point) override {
        POINT p{point.x, point.y};
        if (::ClientToScreen(Hwnd(window), &p) == FALSE) return false;
        point = {p.x, p.y};
        return true;
    }
    bool ScreenToClient(WindowHandle window, ScreenPoint& point) override {
        POINT p{point.x, point.y};
        if (::ScreenToClient(Hwnd(window), &p) == FALSE) return false;
        point = {p.x, p.y};
        return true;
    }
    std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        return ::SendMessageA(Hwnd(window), message, wParam, lParam);
    }
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override {
        return ::PostMessageA(Hwnd(window), message, wParam, lParam) != FALSE;
    }
    bool PeekMessage(WindowMessage& message, std::uint32_t removeFlags) override {
        MSG m{};
        if (::PeekMessageA(&m, nullptr, 0, 0, removeFlags) == FALSE) return false;
        message = FromMsg(m);
        return true;
    }
    std::int32_t GetMessage(WindowMessage& message) override {
        MSG m{};
        const BOOL result = ::GetMessageA(&m, nullptr, 0, 0);
        message = FromMsg(m);
        return result;
    }
    bool TranslateMessage(const WindowMessage& message) override {
        const MSG m = ToMsg(message);
        return ::TranslateMessage(&m) != FALSE;
    }
    std::intptr_t DispatchMessage(const WindowMessage& message) override {
        const MSG m = ToMsg(message);
        return ::DispatchMessageA(&m);
    }
    void PostQuitMessage(std::int32_t exitCode) override { ::PostQuitMessage(exitCode); }
};

HANDLE Native(EventHandle event) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(event)); }

class Kernel32Threading final : public Threading {
public:
    std::int32_t LastError() override { return std::int32_t(::GetLastError()); }
    EventHandle CreateEvent(bool manualReset, bool initiallySignalled) override {
        return EventHandle{reinterpret_cast<std::uintptr_t>(
            ::CreateEventA(nullptr, manualReset, initiallySignalled, nullptr))};
    }
    bool SetEvent(EventHandle event) override { return ::SetEvent(Native(event)) != FALSE; }
    bool ResetEvent(EventHandle event) override { return ::ResetEvent(Native(event)) != FALSE; }
    bool CloseEvent(EventHandle event) override { return ::CloseHandle(Native(event)) != FALSE; }
    std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) override {
        return ::WaitForSingleObject(Native(event), timeoutMs);
    }
    std::uint32_t MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                  std::uint32_t wakeMask) override {
        HANDLE handles[] = {Native(event)};
        return ::MsgWaitForMultipleObjects(1, handles, FALSE, timeoutMs, wakeMask);
    }
    void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
    std::uint32_t GetCurrentThreadId() override { return ::GetCurrentThreadId(); }
};

std::uint32_t NoDeviceText(std::uint32_t code, char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return kMmInvalidParameter;
    std::snprintf(text, size, "no device (%u)", unsigned(code));
    return kMmNoError;
}

class NoWaveOutput final : public WaveOutput {
public:
    std::uint32_t Open(WaveOutHandle&, std::uint32_t, std::span<const std::byte>, WindowHandle,
                       std::uintptr_t, std::uint32_t) override {
        return kMmBadDeviceId;
    }
    std::uint32_t Pause(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Restart(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Reset(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Close(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t PrepareHeader(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t UnprepareHeader(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Write(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override {
        return NoDeviceText(code, text, size);
    }
};

class NoMidiStreamOutput final : public MidiStreamOutput {
public:
    std::uint32_t Open(MidiStreamHandle&, std::uint32_t&, MidiStreamCallback,
                       std::uintptr_t) override {
        return kMidiNoDevice;
    }
    std::uint32_t SetProperty(MidiStreamHandle, std::uint32_t, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t PrepareHeader(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t UnprepareHeader(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Out(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Restart(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Pause(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Stop(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Close(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override {
        return NoDeviceText(code, text, size);
    }
};

}  // namespace

Windowing& DefaultWindowing() {
    static User32Windowing windowing;
    return windowing;
}

Threading& DefaultThreading() {
    static Kernel32Threading threading;
    return threading;
}

WaveOutput& DefaultWaveOutput() {
    static NoWaveOutput output;
    return output;
}

MidiStreamOutput& DefaultMidiStreamOutput() {
    static NoMidiStreamOutput output;
    return output;
}

}  // namespace doz::platform
