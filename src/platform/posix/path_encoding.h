// Between the CP932 paths of the logic and the UTF-8 names of a POSIX disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doz::platform::posix {

// `cp932` in UTF-8; nullopt when it is not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
// `utf8` in CP932; nullopt when it is not valid UTF-8 or holds a character
// CP932 lacks.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// The path of this system as the logic spells it: CP932 when the UTF-8
// `systemPath` converts, its raw bytes otherwise.
std::string LogicPathOf(std::string_view systemPath);

}  // namespace doz::platform::posix
