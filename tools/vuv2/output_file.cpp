#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "input_file.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;

// Leaves room for ".", ".vuv2-XXXXXX" within the 255 bytes of a file name.
constexpr std::size_t kTemporaryStemLimit = 200;

std::string Reason(int error) { return std::strerror(error); }

std::string TemporaryName(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    return "." + name.substr(0, kTemporaryStemLimit) + ".vuv2-" + suffix;
}

// For the tests of interrupted runs: the tool ends itself by SIGTERM when it
// first writes to the output named by VUV2_TEST_SIGNAL_WRITING.
void SignalWhenAsked(const std::string& name) {
    const char* target = std::getenv("VUV2_TEST_SIGNAL_WRITING");
    if (target != nullptr && name == target) ::raise(SIGTERM);
}

}  // namespace

Folder Folder::OpenOrCreate(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) throw ToolError(ShowUtf8(path) + ": cannot create this folder: " + error.message());
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw ToolError(ShowUtf8(path) + ": cannot open this folder: " + Reason(errno));
    return Folder(fd, path);
}

Folder Folder::ParentOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolError(ShowUtf8(parent.string()) + ": cannot open this folder: " + Reason(errno));
    }
    return Folder(fd, parent.string());
}

std::string Folder::PathOf(std::string_view name) const {
    return path_ + (path_.ends_with('/') ? "" : "/") + std::string(name);
}

Folder Folder::Sub(const std::string& name) const {
    const std::string path = PathOf(name);
    if (::mkdirat(fd_.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        throw ToolError(ShowUtf8(path) + ": cannot create this folder: " + Reason(errno));
    }
    struct stat status{};
    if (::fstatat(fd_.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        throw ToolError(ShowUtf8(path) + ": " + Reason(errno));
    }
    if (S_ISLNK(status.st_mode)) {
        throw ToolError(ShowUtf8(path) +
                        ": is a symbolic link; vuv2 does not write through a link it did not "
                        "create");
    }
    if (!S_ISDIR(status.st_mode)) {
        throw ToolError(ShowUtf8(path) + ": is a file, where a folder is needed");
    }
    const int fd = ::openat(fd_.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw ToolError(ShowUtf8(path) + ": cannot open this folder: " + Reason(errno));
    return Folder(fd, path);
}

std::string OutputFileName(const std::string& path) {
    const std::string leaf = fs::path(path).filename().string();
    std::error_code ignored;
    if (leaf.empty() || leaf == "." || leaf == ".." || fs::is_directory(path, ignored)) {
        throw ToolError(ShowUtf8(path) + ": is a directory; give a file to write");
    }
    return leaf;
}

OutputFile::OutputFile(const Folder& folder, std::string name)
    : name_(std::move(name)), finalPath_(folder.PathOf(name_)) {
    folderFd_.Reset(::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!folderFd_.Valid()) Fail("cannot open its folder", errno);
    // Only a regular file (or a link, which is replaced, not followed) may be
    // renamed over: a device, a FIFO or a folder named as output is refused.
    struct stat existing {};
    if (::fstatat(folderFd_.Get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        throw ToolError(ShowUtf8(finalPath_) + ": " + KindOf(existing.st_mode) +
                        "; vuv2 replaces only regular files");
    }
    for (int attempt = 0; attempt < 100 && !fd_.Valid(); ++attempt) {
        temporaryName_ = TemporaryName(name_);
        // Registered before it exists: a signal in between removes nothing.
        registration_ = std::make_unique<RegisteredTemporary>(folder.PathOf(temporaryName_));
        fd_.Reset(::openat(folderFd_.Get(), temporaryName_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd_.Valid() && errno != EEXIST) {
            const int error = errno;
            temporaryName_.clear();
            Fail("cannot create a temporary file beside it", error);
        }
    }
    if (!fd_.Valid()) {
        temporaryName_.clear();
        Fail("cannot create a temporary file beside it", EEXIST);
    }
}

OutputFile::~OutputFile() {
    fd_.Reset();
    if (!committed_ && !temporaryName_.empty()) {
        ::unlinkat(folderFd_.Get(), temporaryName_.c_str(), 0);
    }
}

void OutputFile::Fail(const char* what, int error) const {
    throw ToolError(ShowUtf8(finalPath_) + ": " + what + ": " + Reason(error));
}

void OutputFile::Write(std::span<const std::byte> bytes) {
    SignalWhenAsked(name_);
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_.Get(), data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail("cannot write", errno);
        data += written;
        left -= std::size_t(written);
    }
}

void OutputFile::Write(std::string_view text) {
    Write(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()));
}

void OutputFile::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes) {
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(fd_.Get(), data, left, off_t(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail("cannot write", errno);
        data += written;
        offset += std::uint64_t(written);
        left -= std::size_t(written);
    }
}

void OutputFile::Commit() {
    if (::close(fd_.Release()) != 0) Fail("cannot write", errno);
    if (::renameat(folderFd_.Get(), temporaryName_.c_str(), folderFd_.Get(), name_.c_str()) != 0) {
        Fail("cannot put the file in place", errno);
    }
    committed_ = true;
}

void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes) {
    const std::string leaf = OutputFileName(path);
    OutputFile output(Folder::ParentOf(path), leaf);
    output.Write(bytes);
    output.Commit();
}

}  // namespace vuv2
