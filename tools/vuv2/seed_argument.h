// Whole-number arguments of the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vuv2 {

// A decimal number 0 to 2^64-1, digits only (no sign, no blanks); nullopt
// for anything else, a number out of range included.
std::optional<std::uint64_t> ParseUnsigned64(std::string_view text);

}  // namespace vuv2
