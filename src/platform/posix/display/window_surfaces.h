// Joins the window manager and the display engine: every window the manager
// makes gets an engine surface of its client size, under the same handle,
// resized and destroyed with it, so that GetDC of the window draws into it.
#pragma once

#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/window/window_observer.h"

namespace doz::platform::posix {

class WindowSurfaces final : public WindowObserver {
public:
    explicit WindowSurfaces(GdiEngine& engine) : engine_(engine) {}

    void WindowCreated(posix::WindowHandle window, Size clientSize) override;
    void WindowResized(posix::WindowHandle window, Size clientSize) override;
    void WindowDestroyed(posix::WindowHandle window) override;

private:
    GdiEngine& engine_;
};

}  // namespace doz::platform::posix
