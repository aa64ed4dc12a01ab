// The five kinds of element that a startup file knows, and writing a startup
// file for a tree of loose element files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vuv2 {

struct ElementKind {
    std::uint8_t type;
    std::string_view key;        // key in the "Path" and "Extention" sections
    std::string_view folder;     // folder that extract-all writes the kind to
    std::string_view extension;  // default extension, without the dot
};

inline constexpr std::array<ElementKind, 5> kElementKinds{{
    {'s', "Scenario", "scenario", "sco"},
    {'b', "Bitmap", "bitmap", "bmp"},
    {'w', "Wave", "wave", "wav"},
    {'m', "Midi", "midi", "mds"},
    {'x', "SysEx", "sysex", "syx"},
}};

const ElementKind* FindKind(std::uint8_t type);

// The folder below the output folder for elements of a type that has no key
// in a startup file: "type-065" for 'A'.
std::string OtherTypeFolder(std::uint8_t type);

// The text of a startup file (CRLF lines) whose "Path" section names
// `folderOf(kind)` for each kind and whose "Extention" section names the
// default extensions. Raises ToolError for a folder that a startup file
// cannot hold (longer than 255 bytes, or with a line break).
template <class FolderOf>
std::string StartupFileText(FolderOf folderOf);

std::string QuoteProfileValue(const std::string& value);

template <class FolderOf>
std::string StartupFileText(FolderOf folderOf) {
    std::string text = "[Path]\r\n";
    for (const ElementKind& kind : kElementKinds) {
        text += std::string(kind.key) + "=" + QuoteProfileValue(folderOf(kind)) + "\r\n";
    }
    text += "\r\n[Extention]\r\n";
    for (const ElementKind& kind : kElementKinds) {
        text += std::string(kind.key) + "=" + std::string(kind.extension) + "\r\n";
    }
    return text;
}

}  // namespace vuv2
