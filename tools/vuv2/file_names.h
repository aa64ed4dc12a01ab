// Names between this system and the library: file names on disk and names
// typed on the command line are UTF-8; element names and the library's paths
// are CP932. The same rule holds for every command, so that a tree packed,
// extracted and packed again keeps its names byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuv2 {

// A file name found on disk as an element name: nullopt when it is not valid
// UTF-8 or has a character that CP932 cannot hold.
std::optional<std::string> DiskNameToElementName(std::string_view utf8);

// An element name as a file name on disk: nullopt when it is not valid CP932.
std::optional<std::string> ElementNameToDiskName(std::string_view cp932);

// A NAME argument as the archives spell it. Valid UTF-8 (ASCII included) is
// converted to CP932, whatever the locale; UsageError when it has a character
// that CP932 cannot hold. Bytes that are not valid UTF-8 are taken as they
// are, as a name typed in CP932.
std::string ElementNameArgument(std::string_view typed);

// A path of this system as the library takes it: CP932 when the path can be
// written in CP932, else its bytes as they are (the library falls back to
// them too).
std::string LibraryPath(std::string_view utf8);

}  // namespace vuv2
