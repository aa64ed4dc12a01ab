#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/posix/ini_reader.h"
#include "platform/posix/path_encoding.h"
#include "platform/posix/path_translation.h"
#include "platform/posix/thread_last_error.h"
#include "platform/posix/windows_error.h"

namespace doz::platform::posix {
namespace {

constexpr std::int32_t kNoAccess = 998;        // ERROR_NOACCESS
constexpr std::uintptr_t kHandleStep = 4;      // handle values look like Windows ones
constexpr mode_t kNewFileMode = 0644;

void SetLastError(std::int32_t code) { SetThreadLastError(code); }

void SetLastErrorFromErrno(int errnoValue, FailedCall call) {
    SetLastError(WindowsErrorFromErrno(errnoValue, call));
}

// Whether the directory that should hold the last component of `nativePath`
// exists.
ParentDirectory ParentOf(const std::string& nativePath) {
    std::string_view path = nativePath;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string parent;
    if (slash == std::string_view::npos) {
        parent = ".";
    } else if (slash == 0) {
        parent = "/";
    } else {
        parent = std::string(path.substr(0, slash));
    }
    struct stat status {};
    return (::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
               ? ParentDirectory::kExists
               : ParentDirectory::kMissing;
}

// Opens the Windows-style `path` with `flags`. Opening never blocks (on a
// FIFO, for one); the descriptor that comes back is in blocking mode. Only
// regular files and devices are accepted: a directory, FIFO or socket fails
// with ERROR_ACCESS_DENIED, as a directory does with CreateFileA.
UniqueFd OpenPath(const std::string& path, int flags) {
    if (path.empty()) {
        SetLastError(error::kPathNotFound);
        return {};
    }
    const std::string native = LocatePath(path);
    int raw = -1;
    do {
        raw = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) {
        const int cause = errno;
        SetLastError(
            WindowsErrorFromErrno(cause, FailedCall::kOpen,
                                  cause == ENOENT ? ParentOf(native) : ParentDirectory::kExists));
        return {};
    }
    UniqueFd fd(raw);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOpen);
        return {};
    }
    if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode)) {
        SetLastError(error::kAccessDenied);
        return {};
    }
    const int statusFlags = ::fcntl(fd.Get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) < 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOpen);
        return {};
    }
    return fd;
}

// The start of the INI file at the Windows-style `path`: all of it up to
// kProfileFileLimit bytes; of a longer file, the whole lines within the limit.
// nullopt when it cannot be read. Only regular files are read.
std::optional<std::string> ReadProfileText(const std::string& path) {
    UniqueFd fd = OpenPath(path, O_RDONLY);
    if (!fd.Valid()) return std::nullopt;
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        SetLastError(error::kAccessDenied);
        return std::nullopt;
    }
    // One byte past the limit tells whether the file goes on. Reading stops
    // there, and at what the size promised, so neither a huge file nor one
    // growing meanwhile keeps this going.
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::string content(static_cast<std::size_t>(std::min<std::uint64_t>(size, kProfileFileLimit + 1)),
                        '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(fd.Get(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            SetLastErrorFromErrno(errno, FailedCall::kRead);
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    if (content.size() > kProfileFileLimit) {
        // A line cut by the limit could yield a cut value: it is left out.
        content.resize(kProfileFileLimit);
        const std::size_t lastLineEnd = content.rfind('\n');
        content.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
    return content;
}

}  // namespace

// --- Handle table -------------------------------------------------------------

Handle PosixPlatform::Insert(Entry entry) {
    std::lock_guard lock(mutex_);
    do {
        lastHandle_ += kHandleStep;
    } while (!IsValid(Handle{lastHandle_}) || handles_.contains(lastHandle_));
    handles_.emplace(lastHandle_, std::move(entry));
    return Handle{lastHandle_};
}

std::optional<PosixPlatform::OpenFile> PosixPlatform::FindFile(Handle handle) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(static_cast<std::uintptr_t>(handle));
    if (found != handles_.end()) {
        if (const auto* file = std::get_if<OpenFile>(&found->second)) return *file;
    }
    SetLastError(error::kInvalidHandle);
    return std::nullopt;
}

std::optional<PosixPlatform::Mapping> PosixPlatform::FindMapping(Handle handle) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(static_cast<std::uintptr_t>(handle));
    if (found != handles_.end()) {
        if (const auto* mapping = std::get_if<Mapping>(&found->second)) return *mapping;
    }
    SetLastError(error::kInvalidHandle);
    return std::nullopt;
}

// --- Files ----------------------------------------------------------------------

Handle PosixPlatform::OpenForReading(const std::string& path) {
    UniqueFd fd = OpenPath(path, O_RDONLY);
    if (!fd.Valid()) return kInvalidHandle;
    return Insert(OpenFile{std::make_shared<UniqueFd>(std::move(fd)), true, false});
}

Handle PosixPlatform::CreateForWriting(const std::string& path) {
    UniqueFd fd = OpenPath(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!fd.Valid()) return kInvalidHandle;
    return Insert(OpenFile{std::make_shared<UniqueFd>(std::move(fd)), false, true});
}

bool PosixPlatform::Read(Handle file, void* buffer, std::uint32_t length,
                         std::uint32_t& bytesRead) {
    bytesRead = 0;
    const std::optional<OpenFile> open = FindFile(file);
    if (!open) return false;
    if (!open->readable) {
        SetLastError(error::kAccessDenied);
        return false;
    }
    if (buffer == nullptr && length > 0) {
        SetLastError(kNoAccess);
        return false;
    }
    // Like ReadFile on a file: all that was asked for unless the end of the
    // file comes first; at the end, success with 0 bytes.
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (bytesRead < length) {
        const ssize_t got = ::read(open->fd->Get(), bytes + bytesRead, length - bytesRead);
        if (got < 0) {
            if (errno == EINTR) continue;
            SetLastErrorFromErrno(errno, FailedCall::kRead);
            return false;
        }
        if (got == 0) break;
        bytesRead += static_cast<std::uint32_t>(got);
    }
    return true;
}

bool PosixPlatform::Write(Handle file, const void* buffer, std::uint32_t length,
                          std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    const std::optional<OpenFile> open = FindFile(file);
    if (!open) return false;
    if (!open->writable) {
        SetLastError(error::kAccessDenied);
        return false;
    }
    if (buffer == nullptr && length > 0) {
        SetLastError(kNoAccess);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (bytesWritten < length) {
        const ssize_t put = ::write(open->fd->Get(), bytes + bytesWritten, length - bytesWritten);
        if (put < 0) {
            if (errno == EINTR) continue;
            SetLastErrorFromErrno(errno, FailedCall::kWrite);
            return false;
        }
        if (put == 0) {  // no progress: the medium takes no more
            SetLastError(error::kDiskFull);
            return false;
        }
        bytesWritten += static_cast<std::uint32_t>(put);
    }
    return true;
}

bool PosixPlatform::Seek(Handle file, std::int64_t offset, SeekOrigin origin) {
    const std::optional<OpenFile> open = FindFile(file);
    if (!open) return false;
    int whence = SEEK_SET;
    if (origin == SeekOrigin::kCurrent) whence = SEEK_CUR;
    if (origin == SeekOrigin::kEnd) whence = SEEK_END;
    if (::lseek(open->fd->Get(), static_cast<off_t>(offset), whence) < 0) {
        SetLastErrorFromErrno(errno, FailedCall::kSeek);
        return false;
    }
    return true;
}

std::uint32_t PosixPlatform::FileSize(Handle file) {
    constexpr std::uint32_t kFailure = 0xFFFFFFFF;
    const std::optional<OpenFile> open = FindFile(file);
    if (!open) return kFailure;
    struct stat status {};
    if (::fstat(open->fd->Get(), &status) != 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOther);
        return kFailure;
    }
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status.st_size));
    // GetFileSize clears the error when a real size reads like its failure value.
    if (low == kFailure) SetLastError(0);
    return low;
}

bool PosixPlatform::Close(Handle handle) {
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(static_cast<std::uintptr_t>(handle));
        if (found == handles_.end()) {
            SetLastError(error::kInvalidHandle);
            return false;
        }
        entry = std::move(found->second);
        handles_.erase(found);
    }
    // The descriptor closes here unless another thread is still using it, in
    // which case it closes when that call is done.
    const auto* file = std::get_if<OpenFile>(&entry);
    std::shared_ptr<UniqueFd>& fd =
        file != nullptr ? std::get<OpenFile>(entry).fd : std::get<Mapping>(entry).fd;
    if (fd.use_count() == 1 && fd->Reset() != 0 && errno != EINTR) {
        SetLastErrorFromErrno(
            errno, file != nullptr && file->writable ? FailedCall::kWrite : FailedCall::kOther);
        return false;
    }
    return true;
}

std::int32_t PosixPlatform::LastError() { return ThreadLastError(); }

// --- Mappings -------------------------------------------------------------------

Handle PosixPlatform::CreateReadOnlyMapping(Handle file) {
    const std::optional<OpenFile> open = FindFile(file);
    if (!open) return kNullHandle;
    if (!open->readable) {
        SetLastError(error::kAccessDenied);
        return kNullHandle;
    }
    struct stat status {};
    if (::fstat(open->fd->Get(), &status) != 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOther);
        return kNullHandle;
    }
    if (status.st_size <= 0) {
        SetLastError(error::kFileInvalid);
        return kNullHandle;
    }
    const int duplicate = ::fcntl(open->fd->Get(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOther);
        return kNullHandle;
    }
    return Insert(
        Mapping{std::make_shared<UniqueFd>(duplicate), static_cast<std::uint64_t>(status.st_size)});
}

const std::byte* PosixPlatform::MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                                std::uint32_t length) {
    const std::optional<Mapping> source = FindMapping(mapping);
    if (!source) return nullptr;
    if (offset % kViewOffsetGranularity != 0) {
        SetLastError(error::kMappedAlignment);
        return nullptr;
    }
    if (offset >= source->size) {
        SetLastError(error::kAccessDenied);
        return nullptr;
    }
    const std::uint64_t viewLength = length == 0 ? source->size - offset : length;
    if (offset + viewLength > source->size) {
        SetLastError(error::kAccessDenied);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(source->fd->Get(), &status) != 0) {
        SetLastErrorFromErrno(errno, FailedCall::kOther);
        return nullptr;
    }
    if (offset + viewLength > static_cast<std::uint64_t>(status.st_size)) {
        SetLastError(error::kAccessDenied);  // the file has shrunk since
        return nullptr;
    }
    void* base = ::mmap(nullptr, static_cast<std::size_t>(viewLength), PROT_READ, MAP_SHARED,
                        source->fd->Get(), static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        SetLastErrorFromErrno(errno, FailedCall::kOther);
        return nullptr;
    }
    MappedRegion region(base, static_cast<std::size_t>(viewLength));
    const std::byte* address = region.Base();
    std::lock_guard lock(mutex_);
    views_.emplace(address, std::move(region));
    return address;
}

bool PosixPlatform::UnmapView(const void* viewBase) {
    MappedRegion region;  // unmapped on return, outside the lock
    std::lock_guard lock(mutex_);
    const auto found = views_.find(static_cast<const std::byte*>(viewBase));
    if (found == views_.end()) {
        SetLastError(error::kInvalidAddress);
        return false;
    }
    region = std::move(found->second);
    views_.erase(found);
    return true;
}

// --- Process and configuration ----------------------------------------------------

std::string PosixPlatform::ExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (got < 0) {
            SetLastErrorFromErrno(errno, FailedCall::kOpen);
            return {};
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            // The logic works in CP932; a path it builds from this one is
            // turned back into UTF-8 when opened (see LocatePath).
            return LogicPathOf(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool PosixPlatform::IsNativeAbsolutePath(const std::string& path) const {
    return !path.empty() && path.front() == '/';
}

std::string PosixPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                             const std::string& fallback, const std::string& path) {
    // Each key reads the file again, as GetPrivateProfileStringA does, but
    // never more than kProfileFileLimit bytes of it.
    const std::optional<std::string> content = ReadProfileText(path);
    if (!content) return ProfileFallback(fallback);
    return LookUpProfileString(*content, section, key, fallback);
}

// --- System check and removable-media lock ----------------------------------------

bool PosixPlatform::LockRemovableMedium(std::uint8_t /*driveNumber*/, bool /*lock*/) {
    SetLastError(error::kNotSupported);
    return false;
}

}  // namespace doz::platform::posix
