#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tool_error.h"

namespace vuv2 {

void WriteStandardOutput(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw ToolError(std::string("cannot write to standard output") +
                        (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
    }
}

}  // namespace vuv2
