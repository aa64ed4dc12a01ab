// Element types on the command line and in listings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuv2 {

// A type argument: a decimal number 0-255 (any number of digits, leading
// zeros allowed) or a single character, which stands for its own byte value
// (s, b, w, m, x or any other).
std::optional<std::uint8_t> ParseElementType(std::string_view text);

// The type as listings show it: the character when it is printable ASCII,
// else its number.
std::string TypeLabel(std::uint8_t type);

}  // namespace vuv2
