#include "platform/posix/display/process_display.h"

namespace doz::platform::posix {

GdiEngine& ProcessDisplay() {
    static GdiEngine engine;
    return engine;
}

bool ChooseProcessDisplayKind(DisplayKind kind) { return ProcessDisplay().ChooseKind(kind); }

}  // namespace doz::platform::posix
