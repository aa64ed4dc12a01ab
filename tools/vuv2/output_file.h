// Writing a command's output file safely: into a temporary file in the same
// folder, renamed over the name only once every byte is written, so that a
// failed or killed run leaves the old file (or none) under that name.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace vuv2 {

// ToolError when `output` names the same file as `input` (also through links)
// or names a folder.
void RefuseOutputOntoInput(const std::string& input, const std::string& output);

// Writes `bytes` to `path` through a temporary file beside it; ToolError
// naming `path` when any step fails (the temporary file is then removed).
void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes);

}  // namespace vuv2
