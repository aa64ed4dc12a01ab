#include "platform/posix/path_translation.h"

#include "platform/native_path.h"
#include "platform/posix/path_encoding.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace doz::platform::posix {
namespace {

using platform::EqualsIgnoringAsciiCase;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string Join(const std::string& directory, std::string_view name) {
    std::string joined = directory;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// How many leading bytes `a` and `b` have in common, spelled exactly.
std::size_t ExactPrefixLength(std::string_view a, std::string_view b) {
    const auto [endA, endB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(endA - a.begin());
}

// The entry of `directory` whose name equals `name` ignoring ASCII case.
// Of several, the one that shares the longest exactly spelled start with
// `name`; of those, the smallest in byte order.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
    std::unique_ptr<DIR, DirectoryCloser> stream(
        ::opendir(directory.empty() ? "." : directory.c_str()));
    if (!stream) return std::nullopt;
    std::optional<std::string> best;
    std::size_t bestPrefix = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        std::string_view candidate(entry->d_name);
        if (!EqualsIgnoringAsciiCase(candidate, name)) continue;
        const std::size_t prefix = ExactPrefixLength(candidate, name);
        if (!best || prefix > bestPrefix || (prefix == bestPrefix && candidate < *best)) {
            best = std::string(candidate);
            bestPrefix = prefix;
        }
    }
    return best;
}

}  // namespace

std::string TranslatePath(std::string_view windowsPath) {
    std::string native;
    native.reserve(windowsPath.size() + 1);
    if (windowsPath.size() >= 2 && IsAsciiLetter(windowsPath[0]) && windowsPath[1] == ':') {
        windowsPath.remove_prefix(2);
        if (windowsPath.empty() || (windowsPath[0] != '\\' && windowsPath[0] != '/')) native += '/';
    }
    for (char c : windowsPath) native += (c == '\\') ? '/' : c;
    return native;
}

std::string ResolveCaseInsensitively(const std::string& nativePath) {
    if (nativePath.empty() || Exists(nativePath)) return nativePath;

    std::string resolved = nativePath.front() == '/' ? "/" : "";
    const std::vector<std::string_view> components = SplitComponents(nativePath);
    std::size_t index = 0;
    for (; index < components.size(); ++index) {
        const std::string_view component = components[index];
        std::string spelled = Join(resolved, component);
        if (Exists(spelled) || component == "." || component == "..") {
            resolved = std::move(spelled);
            continue;
        }
        std::optional<std::string> match = FindIgnoringCase(resolved, component);
        if (!match) break;
        resolved = Join(resolved, *match);
    }
    for (; index < components.size(); ++index) resolved = Join(resolved, components[index]);
    if (nativePath.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

std::string LocatePath(std::string_view windowsPath) {
    // The whole path is decoded first and its separators are taken from the
    // decoded text: a CP932 character whose second byte is 0x5C (such as
    // "ソ", 83 5C) stays a character of its name. A path that is not valid
    // CP932 is taken as raw bytes, with every 0x5C byte a separator.
    const std::optional<std::string> decoded = Cp932ToUtf8(windowsPath);
    std::string located = ResolveCaseInsensitively(TranslatePath(decoded ? *decoded : windowsPath));
    if (!decoded || *decoded == windowsPath || Exists(located)) return located;
    // The bytes may also be a name of this system that merely happens to be
    // valid CP932 (a UTF-8 name glued to a relative path, for one): when only
    // the raw spelling exists, it is the file meant. A path that exists in
    // neither spelling is created (or fails) in the decoded one.
    std::string raw = ResolveCaseInsensitively(TranslatePath(windowsPath));
    return Exists(raw) ? raw : located;
}

}  // namespace doz::platform::posix
