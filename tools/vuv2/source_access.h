// Opening the library's element sources from the command line, and holding
// their blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "archive/element_source.h"
#include "archive/packed_archive.h"
#include "platform/services.h"

namespace vuv2 {

// Changes the process's current directory (the -C option); ToolError when it
// cannot. An empty `directory` changes nothing.
void ChangeDirectory(const std::string& directory);

// `path` made absolute against the current directory: the library would
// resolve a relative path against the folder of the executable instead.
std::string AbsolutePath(const std::string& path);

// Any source: a packed archive or a startup file. Raises the library's errors.
std::unique_ptr<doz::archive::ElementSource> OpenSource(doz::platform::Services platform,
                                                        const std::string& path);

// A packed archive; ToolError when the file does not start with "vuv2".
std::unique_ptr<doz::archive::PackedArchive> OpenArchive(doz::platform::Services platform,
                                                         const std::string& path);

// The header's table offset, read from the file itself.
std::uint32_t ReadTableOffset(const std::string& path);

// The file's whole size, also beyond 4 GiB.
std::uint64_t ReadFileSize(const std::string& path);

// A block of a source, given back when the holder goes.
using doz::archive::HeldBlock;

}  // namespace vuv2
