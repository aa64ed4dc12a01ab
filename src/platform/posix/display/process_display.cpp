#include "platform/posix/display/process_display.h"

#include <memory>

#include "platform/posix/display/window_surfaces.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix {

GdiEngine& ProcessDisplay() {
    static GdiEngine engine;
    // From the first use of the display on, the windows have surfaces on it.
    static const bool joined = [] {
        WindowManager::Instance().SetObserver(std::make_shared<WindowSurfaces>(engine));
        return true;
    }();
    (void)joined;
    return engine;
}

bool ChooseProcessDisplayKind(DisplayKind kind) { return ProcessDisplay().ChooseKind(kind); }

}  // namespace doz::platform::posix
