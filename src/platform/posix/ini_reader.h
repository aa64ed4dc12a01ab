// The INI file lookup behind System::ReadProfileString.
//
// Written by hand on purpose: it has to read the startup files the games
// ship the way GetPrivateProfileStringA reads them, and the INI libraries at
// hand do not (libinih, for one, limits the line length, takes "#" as a
// comment and leaves quotes in place).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace doz::platform::posix {

// GetPrivateProfileStringA fills a 256-byte buffer: at most 255 value bytes.
inline constexpr std::size_t kProfileValueLimit = 255;

// How much of an INI file is read: far more than any startup file holds, and
// little enough that a large file that is not one (a big archive that is not
// a packed one, say) is not read whole for each key. Keys past the limit are
// not found.
inline constexpr std::size_t kProfileFileLimit = std::size_t{1} << 20;

// The value of `key` in `section` of the INI text `fileBytes`, or `fallback`
// when the section or the key is missing; at most kProfileValueLimit bytes.
// Any bytes are accepted.
//
// The rules, following GetPrivateProfileStringA:
// - Lines end with LF or CR LF (a CR before the end of a line is dropped; a
//   CR elsewhere is an ordinary byte). The last line needs no line end.
// - Spaces and tabs at the start of a line are ignored. A line that then
//   starts with ";" is a comment.
// - "[name]" starts a section; blanks around the name are ignored and text
//   after "]" is ignored. A line starting with "[" without "]" is ignored.
// - In a section, "key=value" sets a key; blanks around the key and around
//   the value are ignored. A line without "=" is ignored. "=" inside the
//   value and ";" after it are part of the value (no trailing comments).
// - Section and key names match when equal with ASCII letters compared
//   without regard to case; the second byte of a CP932 double-byte
//   character is compared exactly.
// - A value enclosed in a matching pair of double quotes or of single
//   quotes loses the pair (Windows documents both); a lone or unmatched quote
//   stays. Nothing else is unquoted or escaped.
// - Only the first section of a name is read, and in it the first line of
//   a key wins; a later section of the same name is ignored.
// - The value ends at a NUL byte, as the C string the caller would get.
// - `fallback` loses its trailing spaces (Windows documents that it strips
//   them) and is cut the same way as a value.
// - No byte-order mark is recognised: it is part of the first line, as
//   with GetPrivateProfileStringA on a file in a code page.
std::string LookUpProfileString(std::string_view fileBytes, std::string_view section,
                                std::string_view key, std::string_view fallback);

// The value that a missing file, section or key yields: `fallback` without
// its trailing spaces, cut like a value.
std::string ProfileFallback(std::string_view fallback);

}  // namespace doz::platform::posix
