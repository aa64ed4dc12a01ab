// Checking a file the tool is about to read: it must be a regular file (a
// FIFO would block, a directory is no archive), and its identity and 64-bit
// size come from the system, not from the library's 32-bit view.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuv2 {

// Which file a path names, after following links.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`; nullopt when there is none.
// What a file of `mode` that is not a regular file is, for messages
// ("is a FIFO, not a regular file").
const char* KindOf(mode_t mode);

std::optional<FileIdentity> IdentityOf(const std::string& path);

struct InputFile {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::vector<std::byte> head;  // the first bytes, up to the requested count
};

// Opens `path` without blocking and checks that it is a regular file;
// ToolError naming the path otherwise ("is a directory", "is a FIFO", ...).
// Reads up to `headBytes` bytes from its start.
InputFile InspectInput(const std::string& path, std::size_t headBytes = 0);

// Raises ToolError when `output` is the same file as one of `inputs`
// (compared by device and inode after following links); the message names
// both paths.
struct NamedInput {
    std::string path;
    FileIdentity identity;
};
void RefuseOutputOntoInput(const std::string& output, const std::vector<NamedInput>& inputs);

// The whole of the regular file `path`, of at most `maxBytes` bytes;
// ToolError naming the path for anything else (a folder, a FIFO, a larger
// file, a read error).
std::vector<std::byte> ReadInputFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace vuv2
