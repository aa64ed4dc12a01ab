#include "element_type.h"

#include <algorithm>

namespace vuv2 {

std::optional<std::uint8_t> ParseElementType(std::string_view text) {
    const bool allDigits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (allDigits) {
        // Leading zeros are allowed in any number: "0255" is 255 as "000" is 0.
        unsigned value = 0;
        for (char c : text) {
            value = value * 10 + unsigned(c - '0');
            if (value > 255) return std::nullopt;
        }
        return std::uint8_t(value);
    }
    if (text.size() == 1) return std::uint8_t(text[0]);
    return std::nullopt;
}

std::string TypeLabel(std::uint8_t type) {
    if (type > 0x20 && type < 0x7F) return std::string(1, char(type));
    return std::to_string(type);
}

}  // namespace vuv2
