// Windows, their messages and the thread's message queue, with the contract
// of the USER32 calls of the same names (the ANSI forms). The window handles
// are those of display.h; the DLL passes the real ones, the native library
// those of its own window manager.
#pragma once

#include <cstdint>

#include "platform/callback.h"
#include "platform/display.h"
#include "platform/service.h"

namespace doz::platform {

inline constexpr WindowHandle kNoWindow{0};

// A window procedure (WNDPROC).
using WindowProcedure = std::intptr_t(DOZ_PLATFORM_CALLBACK*)(WindowHandle window,
                                                              std::uint32_t message,
                                                              std::uintptr_t wParam,
                                                              std::intptr_t lParam);

// A queued message (MSG).
struct WindowMessage {
    WindowHandle window{0};
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Message numbers and flags the logic uses.
inline constexpr std::uint32_t kMessageNull = 0x0000;         // WM_NULL
inline constexpr std::uint32_t kMessageCreate = 0x0001;       // WM_CREATE
inline constexpr std::uint32_t kMessageDestroy = 0x0002;      // WM_DESTROY
inline constexpr std::uint32_t kMessageNcCreate = 0x0081;     // WM_NCCREATE
inline constexpr std::uint32_t kMessageNcDestroy = 0x0082;    // WM_NCDESTROY
inline constexpr std::uint32_t kMessageQuit = 0x0012;         // WM_QUIT
inline constexpr std::uint32_t kMessageKeyDown = 0x0100;      // WM_KEYDOWN
inline constexpr std::uint32_t kMessageMouseMove = 0x0200;    // WM_MOUSEMOVE
inline constexpr std::uint32_t kMessageLButtonDown = 0x0201;  // WM_LBUTTONDOWN
inline constexpr std::uint32_t kMessageLButtonUp = 0x0202;    // WM_LBUTTONUP
inline constexpr std::uint32_t kMessageRButtonDown = 0x0204;  // WM_RBUTTONDOWN
inline constexpr std::uint32_t kMessageRButtonUp = 0x0205;    // WM_RBUTTONUP
inline constexpr std::uint32_t kStylePopup = 0x80000000;      // WS_POPUP
inline constexpr std::uint32_t kStyleChild = 0x40000000;      // WS_CHILD
inline constexpr std::uint32_t kStyleVisible = 0x10000000;    // WS_VISIBLE
inline constexpr std::uint32_t kPositionNoSize = 0x0001;      // SWP_NOSIZE
inline constexpr std::uint32_t kPositionNoMove = 0x0002;      // SWP_NOMOVE
inline constexpr std::uint32_t kPositionNoZOrder = 0x0004;    // SWP_NOZORDER
inline constexpr std::uint32_t kPeekNoRemove = 0x0000;        // PM_NOREMOVE
inline constexpr std::uint32_t kPeekRemove = 0x0001;          // PM_REMOVE

class Windowing : public Service {
public:
    // RegisterClassA with this style and procedure, the module's instance and
    // no cursor, icon, brush, menu or extra bytes: the class atom, or 0.
    virtual std::uint16_t RegisterClass(const char* name, std::uint32_t style,
                                        WindowProcedure procedure) = 0;
    virtual bool UnregisterClass(const char* name) = 0;
    // CreateWindowExA with no menu, the module's instance and `param` as the
    // creation parameter; kNoWindow on failure.
    virtual WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className,
                                        const char* title, std::uint32_t style, std::int32_t x,
                                        std::int32_t y, std::int32_t width, std::int32_t height,
                                        WindowHandle parent, void* param) = 0;
    virtual bool DestroyWindow(WindowHandle window) = 0;
    virtual std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // GWLP_USERDATA of the window, written and read.
    virtual std::intptr_t SetWindowUserData(WindowHandle window, std::intptr_t value) = 0;
    virtual std::intptr_t GetWindowUserData(WindowHandle window) = 0;
    virtual bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                              std::int32_t y, std::int32_t width, std::int32_t height,
                              std::uint32_t flags) = 0;
    virtual WindowHandle GetParent(WindowHandle window) = 0;
    virtual bool ClientToScreen(WindowHandle window, ScreenPoint& point) = 0;
    virtual bool ScreenToClient(WindowHandle window, ScreenPoint& point) = 0;

    virtual std::intptr_t SendMessage(WindowHandle window, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
    // PeekMessageA / GetMessageA over any window of the calling thread and
    // every message number.
    virtual bool PeekMessage(WindowMessage& message, std::uint32_t removeFlags) = 0;
    // 1, 0 on WM_QUIT, -1 on failure.
    virtual std::int32_t GetMessage(WindowMessage& message) = 0;
    virtual bool TranslateMessage(const WindowMessage& message) = 0;
    virtual std::intptr_t DispatchMessage(const WindowMessage& message) = 0;
    virtual void PostQuitMessage(std::int32_t exitCode) = 0;
};

// The windowing of this build: USER32 on Windows, the library's own window
// manager elsewhere.
Windowing& DefaultWindowing();

}  // namespace doz::platform
