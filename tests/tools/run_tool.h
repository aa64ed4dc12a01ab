// Runs the built vuv2 tool as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace doz::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    int signal = 0;     // the signal that ended it, when one did
    std::string out;
    std::string err;
};

struct ToolRunOptions {
    std::filesystem::path workDirectory;  // the test's own when empty
    std::string locale = "C.UTF-8";       // LC_ALL
    std::vector<std::string> environment;  // more NAME=VALUE entries
    // Standard output: captured when empty, else this file (e.g. /dev/full).
    std::string standardOutput;
    bool closeStandardOutput = false;     // start the tool without one
};

// Runs vuv2 with `arguments`, with an environment of just PATH, LC_ALL and
// `options.environment`, and standard input from /dev/null. A tool that
// runs for more than 60 seconds is killed. The environment variable
// VUV2_TOOL_UNDER_TEST, when set, names another build of the tool to run.
ToolRun RunVuv2(const std::vector<std::string>& arguments, const ToolRunOptions& options);

ToolRun RunVuv2(const std::vector<std::string>& arguments,
                const std::filesystem::path& workDirectory = {},
                const std::string& locale = "C.UTF-8");

}  // namespace doz::test
