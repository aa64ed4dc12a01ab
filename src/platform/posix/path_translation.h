// How the Windows-style paths of the logic are found on a POSIX file system.
#pragma once

#include <string>
#include <string_view>

namespace doz::platform::posix {

// Spells a Windows-style path the POSIX way: every "\" becomes "/", and a
// leading drive prefix ("C:") stands for the root, so "C:\GAME\x.arc" becomes
// "/GAME/x.arc" and "D:x.arc" becomes "/x.arc". Anything else passes
// unchanged.
std::string TranslatePath(std::string_view windowsPath);

// Windows finds a file whatever the case of its name. Returns `nativePath`
// itself when it exists as spelled; otherwise each component that does not
// exist as spelled is looked up in its directory ignoring the case of ASCII
// letters (the first match in byte order wins when several differ only in
// case). From the first component that cannot be found at all, the rest of
// the path is kept as spelled, so that opening the result fails the way the
// path as spelled would, and creating it creates the name as spelled.
std::string ResolveCaseInsensitively(const std::string& nativePath);

}  // namespace doz::platform::posix
