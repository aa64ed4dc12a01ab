#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tool_error.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ToolError(path + ": " + what);
}

// The temporary file: removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        const fs::path path(target);
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        std::string pattern = (folder / ("." + path.filename().string() + ".vuv2-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) {
            Fail(target, std::string("cannot create a file in its folder: ") + std::strerror(errno));
        }
        path_ = name.data();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    int Fd() const { return fd_; }
    // Closes the file; false (errno set) when the close reports an error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool RenameTo(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// The permissions a newly created file gets: 0666 less the umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void RefuseOutputOntoInput(const std::string& input, const std::string& output) {
    std::error_code error;
    if (fs::is_directory(output, error)) Fail(output, "is a folder; give a file name");
    if (fs::equivalent(input, output, error) && !error) {
        Fail(output, "is the input file; choose another output");
    }
}

void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes) {
    TemporaryFile temporary(path);
    if (::fchmod(temporary.Fd(), NewFileMode()) != 0) Fail(path, std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(temporary.Fd(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) Fail(path, std::string("cannot write: ") + std::strerror(errno));
        done += std::size_t(wrote);
    }
    if (::fsync(temporary.Fd()) != 0 && errno != EINVAL) {
        Fail(path, std::string("cannot write: ") + std::strerror(errno));
    }
    if (!temporary.Close()) Fail(path, std::string("cannot write: ") + std::strerror(errno));
    if (!temporary.RenameTo(path)) Fail(path, std::string("cannot rename into place: ") + std::strerror(errno));
}

}  // namespace vuv2
