#include "element_path.h"

namespace vuv2 {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::variant<RelativeElementPath, RefusedElementPath> SplitElementName(std::string_view name) {
    if (name.empty()) return RefusedElementPath{"the name is empty"};
    if (IsSeparator(name.front())) return RefusedElementPath{"the name is an absolute path"};
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
        return RefusedElementPath{"the name starts with a drive"};
    }
    RelativeElementPath path;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view component = name.substr(start, end - start);
        if (component.empty()) return RefusedElementPath{"the name has an empty folder part"};
        if (component == "." || component == "..") {
            return RefusedElementPath{"the name has a \".\" or \"..\" part"};
        }
        path.components.emplace_back(component);
        if (end == name.size()) break;
        start = end + 1;
    }
    return path;
}

}  // namespace vuv2
