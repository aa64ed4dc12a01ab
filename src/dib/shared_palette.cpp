/*
 * Turns the colour-use tables of images opened and closed into one GDI palette: each change goes
 * to PaletteSlots, and the GDI palette is replaced with one made from the rebuilt slot list, so
 * Handle() returns a new object after every change.
 */
#include "dib/shared_palette.h"

#include <vector>

namespace doz::dib {
namespace {

constexpr platform::PaletteEntry kBlack{};

// A negative count, such as -5, counts as 0 entries.
std::size_t EntryCount(std::int32_t count) { return count > 0 ? std::size_t(count) : 0; }

}  // namespace

CSharedPalette::CSharedPalette(platform::Display& display)
    : display_(display), palette_(display_.CreatePalette(std::span(&kBlack, 1))) {}

CSharedPalette::~CSharedPalette() {
    if (palette_ != platform::kNoObject) display_.DeleteObject(palette_);
}

void CSharedPalette::AddColours(std::int32_t count, const std::byte* entries) {
    slots_.Add(entries, EntryCount(count));
    Rebuild();
}

void CSharedPalette::RemoveColours(std::int32_t count, const std::byte* entries) {
    slots_.Subtract(entries, EntryCount(count));
    Rebuild();
}

void CSharedPalette::Rebuild() {
    const std::vector<PaletteColour> colours = slots_.Rebuild();
    std::vector<platform::PaletteEntry> entries;
    entries.reserve(colours.size());
    for (const PaletteColour& c : colours) entries.push_back({c.red, c.green, c.blue, 0});
    // With no colours yet there is one black entry, so the palette is never made empty.
    if (entries.empty()) entries.push_back(kBlack);

    display_.UnrealizeObject(palette_);
    display_.DeleteObject(palette_);
    palette_ = display_.CreatePalette(entries);
}

}  // namespace doz::dib
