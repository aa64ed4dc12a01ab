#include "platform/posix/path_translation.h"

#include "platform/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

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

// The entry of `directory` whose name equals `name` ignoring ASCII case;
// the smallest in byte order when there are several.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
    std::unique_ptr<DIR, DirectoryCloser> stream(
        ::opendir(directory.empty() ? "." : directory.c_str()));
    if (!stream) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(stream.get())) {
        std::string_view candidate(entry->d_name);
        if (!EqualsIgnoringAsciiCase(candidate, name)) continue;
        if (!best || candidate < *best) best = std::string(candidate);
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


}  // namespace doz::platform::posix
