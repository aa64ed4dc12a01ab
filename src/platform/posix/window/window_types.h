// The values that the window manager and its callers exchange, shaped like
// their Win32 counterparts (HWND, POINT, RECT, MSG, CREATESTRUCTA, WNDCLASSA).
#pragma once

#include <cstdint>
#include <string>

namespace doz::platform::posix {

// An opaque, non-zero window handle. Values are never reused, so a stale
// handle is always refused.
using WindowHandle = std::uintptr_t;

// A thread's identifier, as GetCurrentThreadId gives it.
using ThreadId = std::uint32_t;

// A window procedure (WNDPROC).
using WindowProcedure = std::intptr_t (*)(WindowHandle hwnd, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A queued or sent message (MSG). `time` is a millisecond tick count taken
// when the message was posted; `point` is (0, 0), as there is no pointer.
struct Message {
    WindowHandle hwnd = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;
    Point point;
};

// What WM_NCCREATE and WM_CREATE carry in lParam (CREATESTRUCTA, same field
// order). `createParams` is the creation call's last argument.
struct CreateStruct {
    void* createParams = nullptr;
    std::uintptr_t instance = 0;
    std::uintptr_t menu = 0;
    WindowHandle parent = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t y = 0;
    std::int32_t x = 0;
    std::uint32_t style = 0;
    const char* name = nullptr;
    const char* className = nullptr;
    std::uint32_t exStyle = 0;
};

// A window class to register (WNDCLASSA without the class and window extra
// bytes, icon, cursor, brush and menu name, which nothing here uses).
struct WindowClass {
    std::uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    std::uintptr_t instance = 0;
    std::string name;
};

}  // namespace doz::platform::posix
