// Which colours the shared palette holds and on which slots: the weights of
// every colour ever added, the 236 heaviest on slots that stay stable across
// rebuilds, a displaced colour's slot passing to the nearest newcomer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace doz::dib {

// A colour-use entry's first four bytes read as one little-endian number:
// red in bits 0-7, green 8-15, blue 16-23 and a fourth byte that belongs to
// the key but not to the colour.
using ColourKey = std::uint32_t;

// One entry of a colour-use table as it is stored: key, then a signed weight.
inline constexpr std::size_t kColourUseEntrySize = 8;

struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

class PaletteSlots {
public:
    static constexpr int kMaxSlots = 236;
    static constexpr int kNoSlot = -1;

    struct ColourUse {
        std::int32_t weight = 0;
        std::int32_t slot = kNoSlot;
    };

    // Adds (or subtracts) the weights of `entryCount` stored entries at
    // `entries`; entries of weight 0 are skipped. A colour once added stays
    // for good, whatever its weight becomes. The caller guarantees that
    // `entries` holds entryCount * kColourUseEntrySize bytes.
    void Add(const std::byte* entries, std::size_t entryCount);
    void Subtract(const std::byte* entries, std::size_t entryCount);

    // Chooses the min(N, 236) heaviest colours, keeps the slots of those that
    // had one, hands each displaced colour's slot to the nearest newcomer
    // (heaviest displaced colour first) and numbers further newcomers on.
    // Returns the palette entries, indexed by slot.
    std::vector<PaletteColour> Rebuild();

    std::size_t ColourCount() const { return colours_.size(); }
    int SlotsUsed() const { return slotsUsed_; }
    // The colour's weight and slot, or nullptr when it was never added; valid
    // until the next Add.
    const ColourUse* Find(ColourKey key) const;

private:
    struct Colour {
        ColourKey key;
        ColourUse use;
    };
    // Every colour ever added, in the order of its first addition, and where
    // each key stands: a rebuild walks the colours in one sequential pass,
    // while adding or subtracting an entry costs one hash look-up.
    std::vector<Colour> colours_;
    std::unordered_map<ColourKey, std::uint32_t> positions_;
    int slotsUsed_ = 0;
};

}  // namespace doz::dib
