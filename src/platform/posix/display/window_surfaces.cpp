#include "platform/posix/display/window_surfaces.h"

namespace doz::platform::posix {

void WindowSurfaces::WindowCreated(posix::WindowHandle window, Size clientSize) {
    engine_.AttachWindowSurface(platform::WindowHandle{window}, clientSize.width, clientSize.height);
}

void WindowSurfaces::WindowResized(posix::WindowHandle window, Size clientSize) {
    engine_.ResizeWindowSurface(platform::WindowHandle{window}, clientSize.width, clientSize.height);
}

void WindowSurfaces::WindowDestroyed(posix::WindowHandle window) {
    engine_.DestroyWindowSurface(platform::WindowHandle{window});
}

}  // namespace doz::platform::posix
