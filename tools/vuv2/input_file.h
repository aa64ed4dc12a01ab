// Reading a whole input file into memory, refusing what is not a regular
// file (a folder, a FIFO, a device) and files above a size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vuv2 {

// The file's bytes; ToolError naming `path` when it cannot be opened or read,
// is not a regular file, or holds more than `maxBytes` bytes.
std::vector<std::byte> ReadInputFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace vuv2
