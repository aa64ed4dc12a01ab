#include "file_names.h"

#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {

std::optional<std::string> DiskNameToElementName(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return std::nullopt;
    return ConvertText(utf8, "UTF-8", "CP932");
}

std::optional<std::string> ElementNameToDiskName(std::string_view cp932) {
    return ConvertText(cp932, "CP932", "UTF-8");
}

std::string ElementNameArgument(std::string_view typed) {
    if (!IsValidUtf8(typed)) return std::string(typed);
    if (auto converted = ConvertText(typed, "UTF-8", "CP932")) return *converted;
    throw UsageError("the name \"" + ShowUtf8(typed) +
                     "\" has a character that CP932, the code page of element names, cannot "
                     "hold");
}

std::string LibraryPath(std::string_view utf8) {
    if (IsValidUtf8(utf8)) {
        if (auto converted = ConvertText(utf8, "UTF-8", "CP932")) return *converted;
    }
    return std::string(utf8);
}

}  // namespace vuv2
