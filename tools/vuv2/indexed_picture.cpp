#include "indexed_picture.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "quantizer.h"

namespace vuv2 {
namespace {

// Indices into a table that may hold unused or repeated colours, made into a
// table of the used colours, each once, heaviest first.
IndexedPicture Compact(const Picture& picture, const std::vector<std::uint8_t>& raw,
                       const std::vector<std::uint32_t>& table) {
    std::vector<std::uint32_t> rawCounts(table.size(), 0);
    for (std::uint8_t index : raw) ++rawCounts[index];
    std::map<std::uint32_t, std::uint32_t> byColour;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (rawCounts[i] > 0) byColour[table[i]] += rawCounts[i];
    }
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order(byColour.begin(), byColour.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::unordered_map<std::uint32_t, std::uint8_t> finalIndex;
    for (const auto& [colour, count] : order) {
        finalIndex[colour] = std::uint8_t(out.colours.size());
        out.colours.push_back(colour);
        out.counts.push_back(count);
    }
    std::vector<std::uint8_t> remap(table.size(), 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (rawCounts[i] > 0) remap[i] = finalIndex[table[i]];
    }
    out.indices.resize(raw.size());
    std::transform(raw.begin(), raw.end(), out.indices.begin(),
                   [&](std::uint8_t index) { return remap[index]; });
    return out;
}

}  // namespace

IndexedPicture ToIndexed(const Picture& picture) {
    // The colours in order of first appearance, stopping once there are too many.
    std::vector<std::uint32_t> table;
    std::unordered_map<std::uint32_t, std::uint8_t> seen;
    std::vector<std::uint8_t> raw(picture.pixels.size());
    bool tooMany = false;
    for (std::size_t i = 0; i < picture.pixels.size() && !tooMany; ++i) {
        const auto [at, added] = seen.try_emplace(picture.pixels[i], std::uint8_t(table.size()));
        if (added && table.size() == kMaxElementColours) {
            tooMany = true;
        } else {
            if (added) table.push_back(picture.pixels[i]);
            raw[i] = at->second;
        }
    }
    if (!tooMany) return Compact(picture, raw, table);
    const QuantizedPicture quantized = Quantize(picture, int(kMaxElementColours));
    IndexedPicture out = Compact(picture, quantized.indices, quantized.palette);
    out.quantized = true;
    return out;
}

}  // namespace vuv2
