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

// Opens `path` for reading, refusing anything but a regular file before a
// byte is read. O_NONBLOCK: opening a FIFO must not wait for a writer.
UniqueFd OpenRegularFile(const std::string& path, struct stat& status) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            throw ToolError(ShowUtf8(path) + ": " + KindOf(status.st_mode));
        }
        throw ToolError(ShowUtf8(path) + ": cannot open: " + std::strerror(error));
    }
    if (::fstat(file.Get(), &status) != 0) {
        throw ToolError(ShowUtf8(path) + ": cannot read its status: " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) throw ToolError(ShowUtf8(path) + ": " + KindOf(status.st_mode));
    return file;
}

// Reads up to `length` bytes into `buffer`; the count read (less at the end).
std::size_t ReadUpTo(int fd, const std::string& path, std::byte* buffer, std::size_t length) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t result = ::read(fd, buffer + got, length - got);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) throw ToolError(ShowUtf8(path) + ": cannot read: " + std::strerror(errno));
        if (result == 0) break;
        got += std::size_t(result);
    }
    return got;
}

}  // namespace

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

InputFile InspectInput(const std::string& path, std::size_t headBytes) {
    struct stat status{};
    const UniqueFd file = OpenRegularFile(path, status);

    InputFile input;
    input.identity = FileIdentity{status.st_dev, status.st_ino};
    input.size = std::uint64_t(status.st_size);
    input.head.resize(headBytes);
    input.head.resize(ReadUpTo(file.Get(), path, input.head.data(), headBytes));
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

std::vector<std::byte> ReadInputFile(const std::string& path, std::uint64_t maxBytes) {
    struct stat status{};
    const UniqueFd file = OpenRegularFile(path, status);
    const auto size = std::uint64_t(status.st_size);
    if (size > maxBytes) {
        throw ToolError(ShowUtf8(path) + ": too large (" + std::to_string(size) + " bytes; at most " +
                        std::to_string(maxBytes) + ")");
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    if (ReadUpTo(file.Get(), path, bytes.data(), bytes.size()) != bytes.size()) {
        throw ToolError(ShowUtf8(path) + ": the file shrank while it was read");
    }
    return bytes;
}

}  // namespace vuv2
