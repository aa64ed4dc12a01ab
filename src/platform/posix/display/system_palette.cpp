#include "platform/posix/display/system_palette.h"

namespace doz::platform::posix {

const std::array<Rgb, kStaticColourCount> kStaticColours = {
    RgbOf(0, 0, 0),       RgbOf(128, 0, 0),     RgbOf(0, 128, 0),     RgbOf(128, 128, 0),
    RgbOf(0, 0, 128),     RgbOf(128, 0, 128),   RgbOf(0, 128, 128),   RgbOf(192, 192, 192),
    RgbOf(192, 220, 192), RgbOf(166, 202, 240), RgbOf(255, 251, 240), RgbOf(160, 160, 164),
    RgbOf(128, 128, 128), RgbOf(255, 0, 0),     RgbOf(0, 255, 0),     RgbOf(255, 255, 0),
    RgbOf(0, 0, 255),     RgbOf(255, 0, 255),   RgbOf(0, 255, 255),   RgbOf(255, 255, 255),
};

namespace {

// What a free entry shows before any palette claims it, as Wine's display
// shows it on a fresh 8-bit X screen (so that the two builds dump the same
// system palette): 10-95 and 160-245 run through a cube of 6 reds (fastest),
// 7 greens and 5 blues from its second colour on; 96-151 hold a cube of 4
// levels per channel without its eight corners, 152-158 greys, 159 black.
// Unlike Wine, every one of these 236 entries can be claimed.
Rgb InitialFreeColour(std::uint32_t index) {
    static constexpr std::array<std::uint8_t, 6> kReds = {0x3F, 0x65, 0x8B, 0xB1, 0xD7, 0xFD};
    static constexpr std::array<std::uint8_t, 7> kGreens = {0x3F, 0x5F, 0x7F, 0x9F, 0xBF, 0xDF, 0xFF};
    static constexpr std::array<std::uint8_t, 5> kBlues = {0x3F, 0x65, 0x8B, 0xB1, 0xD7};
    static constexpr std::array<std::uint8_t, 4> kLevels = {0x00, 0x55, 0xAA, 0xFF};
    static constexpr std::array<std::uint8_t, 7> kGreys = {0x15, 0x2A, 0x40, 0x6A, 0x95, 0xBF, 0xD5};
    if (index < 96 || index >= 160) {
        const std::uint32_t n = index < 96 ? index - 9 : index - 73;
        return RgbOf(kReds[n % 6], kGreens[n / 6 % 7], kBlues[n / 42]);
    }
    if (index >= 152) return index == 159 ? 0 : RgbOf(kGreys[index - 152], kGreys[index - 152], kGreys[index - 152]);
    std::uint32_t n = 0;
    for (std::uint32_t c = 0; c < 64; ++c) {
        const std::uint32_t r = c / 16, g = c / 4 % 4, b = c % 4;
        const bool corner = (r == 0 || r == 3) && (g == 0 || g == 3) && (b == 0 || b == 3);
        if (corner) continue;
        if (n++ == index - 96) return RgbOf(kLevels[r], kLevels[g], kLevels[b]);
    }
    return 0;
}

}  // namespace

SystemPalette::SystemPalette() {
    for (std::uint32_t i = kFirstFreeEntry; i <= kLastFreeEntry; ++i) entries_[i].colour = InitialFreeColour(i);
    for (std::uint32_t i = 0; i < kStaticColourCount; ++i) {
        entries_[StaticEntryIndex(i)] = {kStaticColours[i], State::kStatic, 0};
    }
}

int SystemPalette::FindExact(Rgb colour) const {
    for (std::uint32_t i = 0; i < kSystemPaletteSize; ++i) {
        if (InUse(entries_[i]) && entries_[i].colour == colour) return int(i);
    }
    return -1;
}

int SystemPalette::FindClaimable(PaletteOwner owner, bool foreground) const {
    for (std::uint32_t i = kFirstFreeEntry; i <= kLastFreeEntry; ++i) {
        if (entries_[i].state == State::kFree) return int(i);
    }
    if (!foreground) return -1;
    for (std::uint32_t i = kFirstFreeEntry; i <= kLastFreeEntry; ++i) {
        if (entries_[i].state == State::kBackground && entries_[i].owner != owner) return int(i);
    }
    return -1;
}

std::uint8_t SystemPalette::NearestInUse(Rgb colour) const {
    std::uint32_t best = 0;
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::uint32_t i = 0; i < kSystemPaletteSize; ++i) {
        if (!InUse(entries_[i])) continue;
        const std::uint32_t d = SquaredDistance(entries_[i].colour, colour);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return std::uint8_t(best);
}

Realization SystemPalette::Realize(PaletteOwner owner, std::span<const Rgb> colours, bool foreground) {
    if (foreground) {
        // The new foreground palette has the first claim: what the previous
        // one held is given back (its colours stay until claimed anew).
        for (Entry& e : entries_) {
            if (e.state == State::kForeground && e.owner != owner) {
                e.state = State::kFree;
                e.owner = 0;
            }
        }
    }
    const State held = foreground ? State::kForeground : State::kBackground;
    Realization result;
    result.systemIndex.reserve(colours.size());
    for (const Rgb colour : colours) {
        if (const int exact = FindExact(colour); exact >= 0) {
            Entry& e = entries_[std::size_t(exact)];
            if (foreground && e.state != State::kStatic) e = {colour, State::kForeground, owner};
            result.systemIndex.push_back(std::uint8_t(exact));
        } else if (const int claimed = FindClaimable(owner, foreground); claimed >= 0) {
            entries_[std::size_t(claimed)] = {colour, held, owner};
            ++result.changed;
            result.systemIndex.push_back(std::uint8_t(claimed));
        } else {
            result.systemIndex.push_back(NearestInUse(colour));
        }
    }
    return result;
}

void SystemPalette::Release(PaletteOwner owner) {
    for (Entry& e : entries_) {
        if (e.state != State::kStatic && e.state != State::kFree && e.owner == owner) {
            e.state = State::kFree;
            e.owner = 0;
        }
    }
}

}  // namespace doz::platform::posix
