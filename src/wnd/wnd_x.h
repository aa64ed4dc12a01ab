// CWndX: the base class of the library's window objects. An object wraps one
// native window, whose messages reach WindowProc; it positions the window,
// forwards keyboard and mouse input to the parent window, and by default
// deletes itself once its native window is gone.
#pragma once

#include <cstdint>

#include "platform/callback.h"
#include "platform/windowing.h"

namespace doz::wnd {

class CWndX {
public:
    explicit CWndX(platform::Windowing& windowing) : windowing_(windowing) {}
    CWndX(const CWndX&) = delete;
    CWndX& operator=(const CWndX&) = delete;
    // A native window still there is destroyed without calling back into
    // the object being torn down.
    virtual ~CWndX();

    // Makes the object's native window; every derived class supplies its
    // own. This version raises "CWndXのCreate()が呼ばれました".
    virtual bool Create();
    // SetWindowPos keeping size and z-order.
    virtual bool Move(std::int32_t x, std::int32_t y);
    // SetWindowPos keeping position and z-order.
    virtual bool Resize(std::int32_t width, std::int32_t height);
    // SetWindowPos to (left, top) with size (right - left, bottom - top).
    virtual bool SetBounds(std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom);
    // Destroys the native window the standard way.
    virtual bool Destroy();

    // The window destruction every caller uses: runs Destroy through the
    // virtual table, so a derived class decides what destroying means.
    bool DestroyWindow() { return Destroy(); }

    platform::WindowHandle Handle() const { return handle_; }

protected:
    // Registers the library's window class (once it is there, later
    // registrations fail harmlessly) and makes a window of it whose messages
    // come to this object. kNoWindow when it could not be made.
    platform::WindowHandle CreateNativeWindow(std::uint32_t exStyle, std::uint32_t style,
                                              std::int32_t x, std::int32_t y, std::int32_t width,
                                              std::int32_t height, platform::WindowHandle parent);

    // The message table: keyboard and mouse input go to the parent; any
    // other message to OnMessage. Derived classes put their own entries in
    // front by overriding and calling this version for the rest.
    virtual std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);
    // The default handling of the messages no entry takes.
    std::intptr_t DefaultProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Called after the native window's last message: deletes the object. A
    // derived class whose objects are owned elsewhere makes it do nothing.
    virtual void PostNcDestroy();

    platform::Windowing& windowing_;

private:
    static std::intptr_t DOZ_PLATFORM_CALLBACK Route(platform::WindowHandle window,
                                                     std::uint32_t message, std::uintptr_t wParam,
                                                     std::intptr_t lParam);
    void ForwardKey(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void ForwardMouse(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    platform::WindowHandle handle_ = platform::kNoWindow;
};

// The name of the class of the library's windows.
inline constexpr const char* kWindowClassName = "doz2orarWndX";

}  // namespace doz::wnd
