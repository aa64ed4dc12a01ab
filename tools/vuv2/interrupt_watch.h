// Ctrl-C (and SIGTERM, SIGHUP) during play: instead of ending the process at
// once, the signal is noted and the tool stops the player and closes the
// output first. The handler only writes to a pipe (async-signal-safe); the
// tool polls the pipe. The handlers the tool had before come back when the
// watch goes.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>

#include "unique_fd.h"

namespace vuv2 {

class InterruptWatch {
public:
    InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch();

    // Waits up to `timeout` for a signal; the signal that came (also an
    // earlier one), 0 when none did.
    int Wait(std::chrono::milliseconds timeout);
    // Ends the process by `signal`, as the tool's other commands end on one.
    [[noreturn]] static void EndBy(int signal);

private:
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    int caught_ = 0;
    std::array<struct sigaction, 3> previous_{};
};

}  // namespace vuv2
