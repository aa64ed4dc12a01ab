// vuv2 palette: the shared palette that a set of open bitmap elements gives.
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "dib/bitmap_element.h"
#include "dib/palette_slots.h"
#include "file_names.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::dib::ColourKey;
using doz::dib::PaletteSlots;

constexpr std::uint8_t kBitmapType = 'b';

struct OpenedImage {
    std::string name;  // as the source spells it
    std::int32_t entries = 0;
};

struct SlotLine {
    int slot = 0;
    ColourKey key = 0;
    std::int32_t weight = 0;
};

// Measures the element and adds its colour-use table, as opening an image does.
OpenedImage AddImage(doz::archive::ElementSource& source, const std::string& name,
                     PaletteSlots& slots, std::set<ColourKey>& keys) {
    const HeldBlock block(source, source.GetElement(kBitmapType, name.c_str()));
    const auto layout = doz::dib::MeasureBitmapElement(name.c_str(), block.Get(), block.Size());
    const std::size_t count = layout.colourCount > 0 ? std::size_t(layout.colourCount) : 0;
    const std::byte* entries = block.Get() + layout.colourTableOffset;
    slots.Add(entries, count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::byte* key = entries + i * doz::dib::kColourUseEntrySize;
        keys.insert(std::to_integer<ColourKey>(key[0]) | std::to_integer<ColourKey>(key[1]) << 8 |
                    std::to_integer<ColourKey>(key[2]) << 16 |
                    std::to_integer<ColourKey>(key[3]) << 24);
    }
    return {name, layout.colourCount};
}

std::string Colour(ColourKey key) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(key & 0xFF),
                  unsigned(key >> 8 & 0xFF), unsigned(key >> 16 & 0xFF));
    return text;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char pair[3];
    for (char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", unsigned(static_cast<unsigned char>(c)));
        out += pair;
    }
    return out;
}

std::string Json(const std::vector<OpenedImage>& images, std::size_t colourCount,
                 const std::vector<SlotLine>& lines) {
    std::ostringstream out;
    out << "{\"images\":[";
    const char* separator = "";
    for (const OpenedImage& image : images) {
        out << separator << "{\"name\":" << JsonString(Cp932ToUtf8Lossy(image.name))
            << ",\"name_hex\":\"" << Hex(image.name) << "\",\"entries\":" << image.entries << "}";
        separator = ",";
    }
    out << "],\"colour_count\":" << colourCount << ",\"slots\":[";
    separator = "";
    for (const SlotLine& line : lines) {
        out << separator << "{\"slot\":" << line.slot << ",\"colour\":\"" << Colour(line.key)
            << "\",\"fourth_byte\":" << (line.key >> 24) << ",\"weight\":" << line.weight << "}";
        separator = ",";
    }
    out << "]}\n";
    return out.str();
}

std::string Table(const std::vector<SlotLine>& lines) {
    std::string out;
    for (const SlotLine& line : lines) {
        out += std::to_string(line.slot) + " " + Colour(line.key) + " " +
               std::to_string(line.weight);
        if ((line.key >> 24) != 0) out += " (fourth byte " + std::to_string(line.key >> 24) + ")";
        out += "\n";
    }
    return out;
}

}  // namespace

int RunPalette(ToolContext& context, const PaletteOptions& options) {
    const OpenedSource opened = OpenSource(context.platform, options.source);
    PaletteSlots slots;
    std::set<ColourKey> keys;
    std::vector<OpenedImage> images;
    std::size_t slotCount = 0;
    for (const std::string& typed : options.names) {
        images.push_back(AddImage(*opened.source, ElementNameArgument(typed), slots, keys));
        slotCount = slots.Rebuild().size();
    }
    std::vector<SlotLine> lines(slotCount);
    for (std::size_t slot = 0; slot < lines.size(); ++slot) lines[slot].slot = int(slot);
    for (ColourKey key : keys) {
        const PaletteSlots::ColourUse* use = slots.Find(key);
        if (use == nullptr || use->slot < 0 || std::size_t(use->slot) >= lines.size()) continue;
        lines[std::size_t(use->slot)] = {use->slot, key, use->weight};
    }
    std::cout << (options.json ? Json(images, slots.ColourCount(), lines) : Table(lines));
    return kExitSuccess;
}

}  // namespace vuv2
