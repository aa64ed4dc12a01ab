#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "terminal_text.h"
#include "tool_error.h"
#include "unique_fd.h"

namespace vuv2 {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

InputFile InspectInput(const std::string& path, std::size_t headBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        struct stat status{};
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            throw ToolError(ShowUtf8(path) + ": " + KindOf(status.st_mode));
        }
        throw ToolError(ShowUtf8(path) + ": cannot open: " + std::strerror(error));
    }
    struct stat status{};
    if (::fstat(file.Get(), &status) != 0) {
        throw ToolError(ShowUtf8(path) + ": cannot read its status: " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) throw ToolError(ShowUtf8(path) + ": " + KindOf(status.st_mode));

    InputFile input;
    input.identity = FileIdentity{status.st_dev, status.st_ino};
    input.size = std::uint64_t(status.st_size);
    input.head.resize(headBytes);
    std::size_t got = 0;
    while (got < headBytes) {
        const ssize_t result = ::read(file.Get(), input.head.data() + got, headBytes - got);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) throw ToolError(ShowUtf8(path) + ": cannot read: " + std::strerror(errno));
        if (result == 0) break;
        got += std::size_t(result);
    }
    input.head.resize(got);
    return input;
}

void RefuseOutputOntoInput(const std::string& output, const std::vector<NamedInput>& inputs) {
    const auto identity = IdentityOf(output);
    if (!identity) return;
    for (const NamedInput& input : inputs) {
        if (input.identity == *identity) {
            throw ToolError(ShowUtf8(output) + ": this is the same file as the input " +
                            ShowUtf8(input.path) + "; refusing to write onto it");
        }
    }
}

}  // namespace vuv2
