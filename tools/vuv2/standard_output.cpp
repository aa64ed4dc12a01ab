#include "standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace vuv2 {

void GuardStandardDescriptors() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened read-only: writes to it fail (and are reported) instead of
        // vanishing. open() takes the lowest free descriptor: this one.
        const int standIn = ::open("/dev/null", O_RDONLY);
        if (standIn != fd && standIn >= 0) ::close(standIn);
    }
}

std::optional<std::string> FinishStandardOutput() {
    errno = 0;
    std::cout.flush();
    bool failed = !std::cout;
    int error = failed ? errno : 0;
    errno = 0;
    if (std::fflush(stdout) != 0) {
        failed = true;
        if (error == 0) error = errno;
    }
    if (std::ferror(stdout)) failed = true;
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        failed = true;
        if (error == 0) error = errno;
    }
    if (!failed) return std::nullopt;
    return error != 0 ? std::string(std::strerror(error)) : std::string("a write failed");
}

std::string StandardOutputFailure(const std::string& reason) {
    return "cannot write to standard output: " + reason;
}

}  // namespace vuv2
