#include "archive/source_factory.h"

#include "archive/archive_format.h"
#include "archive/directory_source.h"
#include "archive/packed_archive.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "platform/owned.h"

namespace doz::archive {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsAbsolute(platform::System& system, const std::string& path) {
    return (!path.empty() && path[0] == '\\') || (path.size() >= 2 && path[1] == ':') ||
           system.IsNativeAbsolutePath(path);
}

}  // namespace

std::string ResolveSourcePath(platform::System& system, const std::string& path) {
    if (IsAbsolute(system, path)) return path;
    // The directory of the executable, its separator kept. Should the path
    // have no separator at all, the given path is used as it is (relative to
    // the current directory) rather than glued to a file name.
    const std::string executable = system.ExecutablePath();
    const std::size_t cut = executable.rfind(system.ExecutableDirectorySeparator());
    if (cut == std::string::npos) return path;
    return executable.substr(0, cut + 1) + path;
}

std::unique_ptr<ElementSource> OpenElementSource(platform::Services platform,
                                                 const std::string& path) {
    platform::Files& files = platform.files;
    const std::string resolved = ResolveSourcePath(platform.system, path);
    platform::OwnedHandle file(files, files.OpenForReading(resolved));
    if (!file.Valid()) {
        DOZ_RAISE("%s: ファイルがオープンできません (%d)", resolved.c_str(),
                          int(files.LastError()));
    }
    std::byte magic[4];
    std::uint32_t bytesRead = 0;
    if (files.Read(file.Get(), magic, sizeof magic, bytesRead) && bytesRead == sizeof magic &&
        LoadLe32(magic) == kArchiveMagic) {
        const char driveLetter = IsAsciiLetter(resolved[0]) ? resolved[0] : '\0';
        return std::make_unique<PackedArchive>(files, platform.system, std::move(file), driveLetter);
    }
    file.Reset();
    return std::make_unique<DirectorySource>(files, platform.system, resolved);
}

}  // namespace doz::archive
