#include "dib/palette_slots.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/little_endian.h"

namespace doz::dib {
namespace {

// Weights are summed as 32-bit two's complement numbers: a sum that
// overflows wraps instead of being undefined.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

PaletteColour ColourOf(ColourKey key) {
    return {std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16)};
}

int Distance(ColourKey a, ColourKey b) {
    const PaletteColour x = ColourOf(a);
    const PaletteColour y = ColourOf(b);
    return std::abs(x.red - y.red) + std::abs(x.green - y.green) + std::abs(x.blue - y.blue);
}

// A colour as a rebuild ranks it: a copy of its weight and slot, and where
// it stands among the colours.
struct WorkRecord {
    std::int32_t weight;
    ColourKey key;
    std::uint32_t position;
    std::int32_t slot;
};

// Heaviest first. Equal weights are ordered by key so that the choice among
// equally heavy colours is the same on every build.
bool Heavier(const WorkRecord& a, const WorkRecord& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.key < b.key;
}

}  // namespace

void PaletteSlots::Add(const std::byte* entries, std::size_t entryCount) {
    for (std::size_t i = 0; i < entryCount; ++i) {
        const std::byte* entry = entries + i * kColourUseEntrySize;
        const auto weight = std::int32_t(frame::LoadLe32(entry + 4));
        if (weight == 0) continue;
        const ColourKey key = frame::LoadLe32(entry);
        const auto [it, inserted] = positions_.try_emplace(key, std::uint32_t(colours_.size()));
        if (inserted) {
            colours_.push_back({key, ColourUse{weight, kNoSlot}});
        } else {
            ColourUse& use = colours_[it->second].use;
            use.weight = WrappingAdd(use.weight, weight);
        }
    }
}

void PaletteSlots::Subtract(const std::byte* entries, std::size_t entryCount) {
    for (std::size_t i = 0; i < entryCount; ++i) {
        const std::byte* entry = entries + i * kColourUseEntrySize;
        const auto weight = std::int32_t(frame::LoadLe32(entry + 4));
        if (weight == 0) continue;
        // A colour that was never added has nothing to subtract from: it is
        // left out rather than entered with a negative weight.
        const auto it = positions_.find(frame::LoadLe32(entry));
        // Negated as an unsigned number: the weight may be the least int32.
        if (it != positions_.end()) {
            ColourUse& use = colours_[it->second].use;
            use.weight = WrappingAdd(use.weight, std::int32_t(0u - std::uint32_t(weight)));
        }
    }
}

const PaletteSlots::ColourUse* PaletteSlots::Find(ColourKey key) const {
    const auto it = positions_.find(key);
    return it == positions_.end() ? nullptr : &colours_[it->second].use;
}

std::vector<PaletteColour> PaletteSlots::Rebuild() {
    std::vector<WorkRecord> work;
    work.reserve(colours_.size());
    for (std::uint32_t i = 0; i < colours_.size(); ++i) {
        work.push_back({colours_[i].use.weight, colours_[i].key, i, colours_[i].use.slot});
    }
    // Moves a slot to or from a colour, in the work list and for good.
    const auto assign = [this](WorkRecord& record, std::int32_t slot) {
        record.slot = slot;
        colours_[record.position].use.slot = slot;
    };

    // The n heaviest colours are the top; only the tail's slot holders matter
    // beyond that, so the tail is never sorted as a whole.
    const std::size_t n = std::min(work.size(), std::size_t(kMaxSlots));
    std::nth_element(work.begin(), work.begin() + std::ptrdiff_t(n), work.end(), Heavier);
    const auto top = std::span(work).first(n);
    const auto tail = std::span(work).subspan(n);

    std::vector<WorkRecord> displaced;
    for (const WorkRecord& record : tail) {
        if (record.slot != kNoSlot) displaced.push_back(record);
    }
    std::sort(displaced.begin(), displaced.end(), Heavier);

    // Newcomers (no slot yet) first, heaviest first within each group.
    std::sort(top.begin(), top.end(), [](const WorkRecord& a, const WorkRecord& b) {
        const bool aNew = a.slot == kNoSlot;
        const bool bNew = b.slot == kNoSlot;
        if (aNew != bNew) return aNew;
        return Heavier(a, b);
    });
    const auto newcomers = top.first(std::size_t(
        std::count_if(top.begin(), top.end(), [](const WorkRecord& r) { return r.slot == kNoSlot; })));

    // Each displaced colour, heaviest first, hands its slot to the nearest
    // newcomer still without one; of equally near ones the first met. There
    // are never more displaced colours than newcomers: both counts equal the
    // slots that changed hands.
    for (WorkRecord& leaving : displaced) {
        WorkRecord* nearest = nullptr;
        int best = 0;
        for (WorkRecord& candidate : newcomers) {
            if (candidate.slot != kNoSlot) continue;
            const int d = Distance(candidate.key, leaving.key);
            if (nearest == nullptr || d < best) {
                nearest = &candidate;
                best = d;
            }
        }
        if (nearest == nullptr) break;  // cannot happen while the slot invariant holds
        assign(*nearest, leaving.slot);
        assign(leaving, kNoSlot);
    }

    for (WorkRecord& record : newcomers) {
        if (record.slot == kNoSlot) assign(record, slotsUsed_++);
    }

    std::vector<PaletteColour> palette(n);
    for (const WorkRecord& record : top) {
        const auto slot = std::size_t(record.slot);
        if (slot < palette.size()) palette[slot] = ColourOf(record.key);
    }
    return palette;
}

}  // namespace doz::dib
