// Opening the library's element sources from the command line, and holding
// their blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/directory_source.h"
#include "archive/element_source.h"
#include "archive/packed_archive.h"
#include "input_file.h"
#include "platform/services.h"

namespace vuv2 {

// Changes the process's current directory (the -C option); ToolError when it
// cannot. An empty `directory` changes nothing.
void ChangeDirectory(const std::string& directory);

// `path` made absolute against the current directory: the library would
// resolve a relative path against the folder of the executable instead.
std::string AbsolutePath(const std::string& path);

// Any source: a packed archive or a startup file, checked to be a regular
// file first. Raises the library's errors.
struct OpenedSource {
    std::unique_ptr<doz::archive::ElementSource> source;
    InputFile file;
};
OpenedSource OpenSource(doz::platform::Services platform, const std::string& path);

// A startup file's directory source.
struct OpenedDirectorySource {
    std::unique_ptr<doz::archive::DirectorySource> source;
    InputFile file;
};
OpenedDirectorySource OpenDirectorySource(doz::platform::Services platform,
                                          const std::string& path);

// A packed archive; ToolError when the file does not start with "vuv2".
struct OpenedArchive {
    std::unique_ptr<doz::archive::PackedArchive> archive;
    InputFile file;  // its true (64-bit) size
    std::uint32_t tableOffset = 0;
};
OpenedArchive OpenArchive(doz::platform::Services platform, const std::string& path);

// The largest file whose every byte an archive's 32-bit offsets can reach.
inline constexpr std::uint64_t kAddressableBytes = std::uint64_t{1} << 32;

// For a file larger than kAddressableBytes, what that means; else "".
std::string AddressLimitNote(std::uint64_t fileSize);

// The file that a directory source reads for element (type, name), as this
// system names it; nullopt when there is none.
std::optional<FileIdentity> ElementFileIdentity(const doz::archive::DirectorySource& source,
                                                std::uint8_t type, const std::string& name);

// Every file that reading element (type, name) of `opened` involves: the
// source itself, and for a startup file the element's own file.
std::vector<NamedInput> InputsOf(const OpenedSource& opened, const std::string& sourcePath,
                                 std::uint8_t type, const std::string& name);

// The file's whole size, also beyond 4 GiB.
std::uint64_t ReadFileSize(const std::string& path);

// A block of a source, given back when the holder goes.
using doz::archive::HeldBlock;

}  // namespace vuv2
