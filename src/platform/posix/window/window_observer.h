// The seam through which the display engine follows the windows, so that it
// can keep a drawing surface for each of them.
//
// The window manager calls the observer on the thread that made the change,
// without holding any lock of its own, so the observer may call back into
// the manager (GetClientRect, GetUpdateRect, ValidateRect...). The update
// rectangle stays with the window manager: the display engine reads it with
// GetUpdateRect and clears it with ValidateRect when it paints.
#pragma once

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

class WindowObserver {
public:
    virtual ~WindowObserver() = default;

    // The window exists; called before its procedure receives WM_NCCREATE.
    virtual void WindowCreated(WindowHandle window, Size clientSize) = 0;

    // The client area took a new size; called before WM_SIZE is sent.
    virtual void WindowResized(WindowHandle window, Size clientSize) = 0;

    // The handle has just become invalid: after WM_NCDESTROY, after an
    // aborted creation, or when the owning thread ended.
    virtual void WindowDestroyed(WindowHandle window) = 0;
};

}  // namespace doz::platform::posix
