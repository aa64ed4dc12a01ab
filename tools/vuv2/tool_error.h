// The failures of the vuv2 tool that are not the library's own errors.
#pragma once

#include <stdexcept>

namespace vuv2 {

// A failure of the command (exit status 1). The text is ready for the
// terminal: paths shown with ShowUtf8, element names with TerminalText.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line asks for something impossible (exit status 2).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace vuv2
