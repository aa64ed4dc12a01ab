// How the Windows-style paths of the logic are found on a POSIX file system.
#pragma once

#include <string>
#include <string_view>

namespace doz::platform::posix {

// Spells a Windows-style path the POSIX way, byte by byte (LocatePath hands
// it decoded text, or raw bytes): every "\" becomes "/", and a
// leading drive prefix ("C:") stands for the root, so "C:\GAME\x.arc" becomes
// "/GAME/x.arc" and "D:x.arc" becomes "/x.arc". Anything else passes
// unchanged.
std::string TranslatePath(std::string_view windowsPath);

// Windows finds a file whatever the case of its name. Returns `nativePath`
// itself when it exists as spelled; otherwise each component that does not
// exist as spelled is looked up in its directory ignoring the case of ASCII
// letters. When several entries match, the one sharing the longest exactly
// spelled start with the component wins, and of those the smallest in byte
// order ("a" finds "a.SCO" rather than "A.sco", and "A" finds "A.sco"). From
// the first component that cannot be found at all, the rest of the path is
// kept as spelled, so that opening the result fails the way the path as
// spelled would, and creating it creates the name as spelled.
std::string ResolveCaseInsensitively(const std::string& nativePath);

// The path of this system that the backend opens or creates for the CP932
// Windows-style `windowsPath`: decoded to UTF-8 (raw bytes when it is not
// valid CP932), translated, and resolved ignoring ASCII case. When the
// decoded path does not exist but the raw bytes name an existing file, the
// raw bytes.
std::string LocatePath(std::string_view windowsPath);

}  // namespace doz::platform::posix
