// Runs the built vuv2 tool as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace doz::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// Runs vuv2 with `arguments` in `workDirectory` (the test's own when empty),
// with an environment of just PATH and `locale` as LC_ALL, and standard input
// from /dev/null.
ToolRun RunVuv2(const std::vector<std::string>& arguments,
                const std::filesystem::path& workDirectory = {},
                const std::string& locale = "C.UTF-8");

}  // namespace doz::test
