// How a Windows-style path of the logic names a file of this system, for
// programs built with the library (the tools) that walk the file system
// themselves and must find the same files the library would.
#pragma once

#include <string>
#include <string_view>

namespace doz::platform {

// The path of this system that the backend opens for `windowsPath`: on
// POSIX the CP932 path is decoded to UTF-8 (kept as raw bytes when it is not
// CP932, or when only the raw spelling exists), "\" becomes "/", a drive
// prefix stands for the root, and names are found whatever the case of their
// ASCII letters, as on Windows; on Windows the path itself.
std::string NativePath(std::string_view windowsPath);

// Whether two names are equal when ASCII letters are compared without
// regard to case (the rule Windows applies to file names).
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

}  // namespace doz::platform
