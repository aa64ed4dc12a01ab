// The objects behind the display's handles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/posix/display/colour.h"
#include "platform/posix/display/surface.h"

namespace doz::platform::posix {

struct PaletteObject {
    std::vector<PaletteEntry> entries;
    std::vector<Rgb> colours;              // the entries' colours, for look-ups
    std::vector<std::uint8_t> systemIndex; // per entry, from the last realization
    bool realized = false;
    bool stock = false;
};

struct BitmapObject {
    Surface surface;
    bool stock = false;
    bool selected = false;  // in a memory device context: no second one may select it
};

struct WindowObject {
    Surface surface;
};

// A window's or a memory device context. Selected objects are held by their
// context: an object deleted while selected lives on until it is replaced.
struct DcObject {
    std::uintptr_t window = 0;  // 0 for a memory device context
    std::shared_ptr<BitmapObject> bitmap;
    std::uintptr_t bitmapHandle = 0;
    std::shared_ptr<PaletteObject> palette;
    std::uintptr_t paletteHandle = 0;
    bool forceBackground = true;
};

}  // namespace doz::platform::posix
