// The temporary files that are being written, removed when a signal such as
// SIGINT or SIGTERM ends the tool.
//
// A signal handler may only use async-signal-safe means, so the registry is
// a fixed table of paths with an atomic flag each, kept for the process's
// lifetime: the one piece of process-wide state of the tool.
#pragma once

#include <cstddef>
#include <string>

namespace vuv2 {

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE: they remove
// every registered file, then end the process by the same signal.
void RemoveTemporaryFilesOnSignal();

// Registers `path` until the holder goes; ToolError when the table is full.
class RegisteredTemporary {
public:
    explicit RegisteredTemporary(const std::string& path);
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
    ~RegisteredTemporary();

private:
    std::size_t slot_;
};

}  // namespace vuv2
