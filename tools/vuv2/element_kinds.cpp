#include "element_kinds.h"

#include <cstdio>

#include "tool_error.h"

namespace vuv2 {
namespace {

// What the library's reader keeps of a value: 255 bytes.
constexpr std::size_t kProfileValueLimit = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

const ElementKind* FindKind(std::uint8_t type) {
    for (const ElementKind& kind : kElementKinds) {
        if (kind.type == type) return &kind;
    }
    return nullptr;
}

std::string OtherTypeFolder(std::uint8_t type) {
    char folder[16];
    std::snprintf(folder, sizeof folder, "type-%03u", unsigned(type));
    return folder;
}

// The reader drops blanks around a value and one pair of enclosing quotes: a
// value that would lose something that way is written inside double quotes.
std::string QuoteProfileValue(const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos) {
        throw ToolError("a startup file cannot hold the folder \"" + value + "\" (line break)");
    }
    const bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                                IsQuote(value.front()) || IsQuote(value.back()));
    const std::string written = needsQuotes ? "\"" + value + "\"" : value;
    if (value.size() > kProfileValueLimit) {
        throw ToolError("a startup file cannot hold the folder \"" + value + "\" (more than " +
                        std::to_string(kProfileValueLimit) + " bytes)");
    }
    return written;
}

}  // namespace vuv2
