// Where an element's file goes below an output folder.
//
// An element name may hold "\" (and "/"), which separate folders. The name
// is split as given, byte by byte: extract-all gives it the UTF-8 form of
// the name, in which every 0x5C byte is a "\". A name that would lead
// outside the output folder is refused.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vuv2 {

struct RelativeElementPath {
    std::vector<std::string> components;  // folders, then the file name
};
struct RefusedElementPath {
    std::string reason;  // ASCII
};

// The folders and file name of element `name`: refused when the name is
// empty, is absolute ("\x", "/x"), starts with a drive ("C:x"), or has an
// empty, "." or ".." component.
std::variant<RelativeElementPath, RefusedElementPath> SplitElementName(std::string_view name);

}  // namespace vuv2
