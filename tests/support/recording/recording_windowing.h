// The recording wrappers of windowing and threading: each call is logged and
// passed on to the build's own services (so windows, queues and events are
// real). Window user data and default handling are passed on unlogged.
#pragma once

#include "platform/threading.h"
#include "platform/windowing.h"
#include "support/recording/recording_log.h"

namespace doz::platform {

class RecordingWindowing final : public Windowing {
public:
    RecordingWindowing(Windowing& inner, RecordingLog& log) : inner_(inner), log_(log) {}

    std::int32_t LastError() override { return inner_.LastError(); }
    std::uint16_t RegisterClass(const char* name, std::uint32_t style,
                                WindowProcedure procedure) override;
    bool UnregisterClass(const char* name) override;
    WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title,
                                std::uint32_t style, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height, WindowHandle parent,
                                void* param) override;
    bool DestroyWindow(WindowHandle window) override;
    std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override {
        return inner_.DefWindowProc(window, message, wParam, lParam);
    }
    std::intptr_t SetWindowUserData(WindowHandle window, std::intptr_t value) override {
        return inner_.SetWindowUserData(window, value);
    }
    std::intptr_t GetWindowUserData(WindowHandle window) override {
        return inner_.GetWindowUserData(window);
    }
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                      std::int32_t y, std::int32_t width, std::int32_t height,
                      std::uint32_t flags) override;
    WindowHandle GetParent(WindowHandle window) override;
    bool ClientToScreen(WindowHandle window, ScreenPoint& point) override;
    bool ScreenToClient(WindowHandle window, ScreenPoint& point) override;
    std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
    bool PeekMessage(WindowMessage& message, std::uint32_t removeFlags) override;
    std::int32_t GetMessage(WindowMessage& message) override;
    bool TranslateMessage(const WindowMessage& message) override;
    std::intptr_t DispatchMessage(const WindowMessage& message) override;
    void PostQuitMessage(std::int32_t exitCode) override;

private:
    Windowing& inner_;
    RecordingLog& log_;
};

class RecordingThreading final : public Threading {
public:
    RecordingThreading(Threading& inner, RecordingLog& log) : inner_(inner), log_(log) {}

    std::int32_t LastError() override { return inner_.LastError(); }
    EventHandle CreateEvent(bool manualReset, bool initiallySignalled) override;
    bool SetEvent(EventHandle event) override;
    bool ResetEvent(EventHandle event) override;
    bool CloseEvent(EventHandle event) override;
    std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) override;
    std::uint32_t MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                  std::uint32_t wakeMask) override;
    void Sleep(std::uint32_t milliseconds) override;
    // Not logged: asked for at every wait.
    std::uint32_t GetCurrentThreadId() override { return inner_.GetCurrentThreadId(); }

private:
    Threading& inner_;
    RecordingLog& log_;
};

}  // namespace doz::platform
