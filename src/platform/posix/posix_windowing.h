// Windowing over the library's own window manager.
#pragma once

#include "platform/windowing.h"

namespace doz::platform::posix {

class PosixWindowing final : public platform::Windowing {
public:
    std::int32_t LastError() override;
    std::uint16_t RegisterClass(const char* name, std::uint32_t style,
                                WindowProcedure procedure) override;
    bool UnregisterClass(const char* name) override;
    WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title,
                                std::uint32_t style, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height, WindowHandle parent,
                                void* param) override;
    bool DestroyWindow(WindowHandle window) override;
    std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    std::intptr_t SetWindowUserData(WindowHandle window, std::intptr_t value) override;
    std::intptr_t GetWindowUserData(WindowHandle window) override;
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
};

}  // namespace doz::platform::posix
