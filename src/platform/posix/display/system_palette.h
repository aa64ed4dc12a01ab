// The 256-entry hardware palette of the 8-bit display, and the rules by which
// logical palettes are realized into it.
//
// Entries 0-9 and 246-255 hold Windows' 20 static colours for good. Each of
// the 236 entries between is free or held by one logical palette, in the
// foreground or in the background. A realization maps every logical entry
// onto a system entry, in logical-palette order:
//
// 1. A colour that a static or held entry shows exactly maps onto the first
//    such entry (lowest index). Nothing changes, except that a foreground
//    realization takes over an entry held by another palette in this way, so
//    that it cannot lose it to its own later entries.
// 2. Otherwise the colour claims the lowest free entry: the entry takes the
//    colour and is held by the palette; it counts as one changed entry.
//    A background realization claims free entries too (it never takes held
//    ones).
// 3. With no free entry left, a foreground realization takes the lowest
//    entry held by another palette in the background, as in 2.
// 4. Otherwise the colour maps onto the nearest static or held entry
//    (smallest squared RGB distance, lowest index on ties).
//
// A foreground realization first gives back the entries held by any other
// palette in the foreground: they become free. Free entries never match a colour
// (rule 1) and never serve as nearest (rule 4). Entries of a deleted palette
// become free and keep their colour until claimed again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/posix/display/colour.h"

namespace doz::platform::posix {

inline constexpr std::uint32_t kSystemPaletteSize = 256;
inline constexpr std::uint32_t kStaticColourCount = 20;
inline constexpr std::uint32_t kFirstFreeEntry = 10;
inline constexpr std::uint32_t kLastFreeEntry = 245;

// Windows' static colours in system palette order: the first ten at 0-9, the
// last ten at 246-255. The stock DEFAULT_PALETTE holds them in this order.
extern const std::array<Rgb, kStaticColourCount> kStaticColours;

// The system palette index of the default palette's entry `i`.
constexpr std::uint32_t StaticEntryIndex(std::uint32_t i) { return i < 10 ? i : i + 236; }

// Who owns a realization: a logical palette's identity (its handle value).
using PaletteOwner = std::uintptr_t;

struct Realization {
    std::vector<std::uint8_t> systemIndex;  // one per logical entry
    std::uint32_t changed = 0;              // system entries that took a colour
};

class SystemPalette {
public:
    SystemPalette();

    Realization Realize(PaletteOwner owner, std::span<const Rgb> colours, bool foreground);
    // The palette is gone: the entries it held become free.
    void Release(PaletteOwner owner);
    // The nearest static or held entry (rule 4).
    std::uint8_t NearestInUse(Rgb colour) const;

    Rgb Colour(std::uint32_t index) const { return entries_[index].colour; }

private:
    enum class State : std::uint8_t { kStatic, kFree, kForeground, kBackground };
    struct Entry {
        Rgb colour = 0;
        State state = State::kFree;
        PaletteOwner owner = 0;
    };
    bool InUse(const Entry& e) const { return e.state != State::kFree; }
    int FindExact(Rgb colour) const;
    int FindClaimable(PaletteOwner owner, bool foreground) const;

    std::array<Entry, kSystemPaletteSize> entries_;
};

}  // namespace doz::platform::posix
