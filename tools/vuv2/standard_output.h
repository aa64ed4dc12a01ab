// Writing to standard output with every failure reported.
#pragma once

#include <string_view>

namespace vuv2 {

// Writes `text` and flushes; ToolError when standard output does not take it
// (closed, a full disk, /dev/full).
void WriteStandardOutput(std::string_view text);

}  // namespace vuv2
