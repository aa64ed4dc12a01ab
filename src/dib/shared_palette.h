// The one palette through which every open image is drawn: the 236 heaviest
// colours of the colour-use tables of the images opened so far, as a GDI
// palette that is made anew at every change.
#pragma once

#include <cstdint>

#include "dib/palette_slots.h"
#include "platform/display.h"

namespace doz::dib {

class CSharedPalette {
public:
    // Starts with a palette of one black entry.
    explicit CSharedPalette(platform::Display& display);
    ~CSharedPalette();
    CSharedPalette(const CSharedPalette&) = delete;
    CSharedPalette& operator=(const CSharedPalette&) = delete;

    // Adds (subtracts) `count` colour-use entries at `entries` and makes the
    // GDI palette anew; a count of 0 or less adds nothing but still does so.
    void AddColours(std::int32_t count, const std::byte* entries);
    void RemoveColours(std::int32_t count, const std::byte* entries);

    platform::GdiObject Handle() const { return palette_; }
    const PaletteSlots& Slots() const { return slots_; }

private:
    void Rebuild();

    platform::Display& display_;
    platform::GdiObject palette_ = platform::kNoObject;
    PaletteSlots slots_;
};

}  // namespace doz::dib
