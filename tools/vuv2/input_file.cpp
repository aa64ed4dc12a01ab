#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tool_error.h"

namespace vuv2 {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ToolError(path + ": " + what);
}

}  // namespace

std::vector<std::byte> ReadInputFile(const std::string& path, std::uint64_t maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) Fail(path, std::strerror(errno));
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) Fail(path, std::strerror(errno));
    if (S_ISDIR(status.st_mode)) Fail(path, "is a folder, not a file");
    if (!S_ISREG(status.st_mode)) Fail(path, "is not a regular file");
    if (std::uint64_t(status.st_size) > maxBytes) {
        Fail(path, "too large (" + std::to_string(status.st_size) + " bytes; at most " +
                       std::to_string(maxBytes) + ")");
    }
    std::vector<std::byte> bytes(std::size_t(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(path, std::strerror(errno));
        if (got == 0) Fail(path, "the file shrank while it was read");
        done += std::size_t(got);
    }
    return bytes;
}

}  // namespace vuv2
