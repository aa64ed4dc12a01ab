// The operations through which the library reaches the operating system.
//
// The logic above this layer is written against this interface only. Each
// backend (posix/, win32/) implements it; recording/ wraps another backend
// and logs the calls for tests. The contract follows the Win32 calls the
// logic was designed around: failures are reported by a sentinel result and
// the error code of the failing call is then available from LastError(),
// expressed as a Windows error code on every backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace doz::platform {

// An opaque handle of a file or a file mapping. 0 and kInvalidHandle both
// mean failure, as with CreateFileA.
enum class Handle : std::uintptr_t {};
inline constexpr Handle kNullHandle{0};
inline constexpr Handle kInvalidHandle{~std::uintptr_t{0}};
inline constexpr bool IsValid(Handle handle) {
    return handle != kNullHandle && handle != kInvalidHandle;
}

// Windows error codes that the backends report for the common cases.
namespace error {
inline constexpr std::int32_t kFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t kPathNotFound = 3;        // ERROR_PATH_NOT_FOUND
inline constexpr std::int32_t kTooManyOpenFiles = 4;    // ERROR_TOO_MANY_OPEN_FILES
inline constexpr std::int32_t kAccessDenied = 5;        // ERROR_ACCESS_DENIED
inline constexpr std::int32_t kInvalidHandle = 6;       // ERROR_INVALID_HANDLE
inline constexpr std::int32_t kNotEnoughMemory = 8;     // ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::int32_t kWriteFault = 29;         // ERROR_WRITE_FAULT
inline constexpr std::int32_t kReadFault = 30;          // ERROR_READ_FAULT
inline constexpr std::int32_t kHandleEof = 38;          // ERROR_HANDLE_EOF
inline constexpr std::int32_t kNotSupported = 50;       // ERROR_NOT_SUPPORTED
inline constexpr std::int32_t kInvalidParameter = 87;   // ERROR_INVALID_PARAMETER
inline constexpr std::int32_t kDiskFull = 112;          // ERROR_DISK_FULL
inline constexpr std::int32_t kNegativeSeek = 131;      // ERROR_NEGATIVE_SEEK
inline constexpr std::int32_t kInvalidAddress = 487;    // ERROR_INVALID_ADDRESS
inline constexpr std::int32_t kFilenameTooLong = 206;   // ERROR_FILENAME_EXCED_RANGE
inline constexpr std::int32_t kFileInvalid = 1006;      // ERROR_FILE_INVALID
inline constexpr std::int32_t kMappedAlignment = 1132;  // ERROR_MAPPED_ALIGNMENT
}  // namespace error

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class Platform {
public:
    virtual ~Platform() = default;

    // --- Files --------------------------------------------------------------
    // Opens an existing file for reading, shared with other readers
    // (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL).
    virtual Handle OpenForReading(const std::string& path) = 0;
    // Creates a file for writing, replacing any file of that name
    // (GENERIC_WRITE, no sharing, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL).
    virtual Handle CreateForWriting(const std::string& path) = 0;
    virtual bool Read(Handle file, void* buffer, std::uint32_t length, std::uint32_t& bytesRead) = 0;
    virtual bool Write(Handle file, const void* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) = 0;
    // Moves the file position; false on failure (SetFilePointer).
    virtual bool Seek(Handle file, std::int64_t offset, SeekOrigin origin) = 0;
    // The low 32 bits of the file's size (GetFileSize without the high part);
    // 0xFFFFFFFF on failure.
    virtual std::uint32_t FileSize(Handle file) = 0;
    // Releases a file or mapping handle (CloseHandle).
    virtual bool Close(Handle handle) = 0;
    // The error code of the last call of this thread that failed (GetLastError).
    virtual std::int32_t LastError() = 0;

    // --- Mappings -------------------------------------------------------------
    // A read-only mapping of the whole file (PAGE_READONLY, maximum size 0).
    // Fails for a file of length 0.
    virtual Handle CreateReadOnlyMapping(Handle file) = 0;
    // A read-only view (FILE_MAP_READ) of `length` bytes from `offset`;
    // `length` 0 means up to the end of the mapping. `offset` must be a
    // multiple of 65,536 and the view must lie inside the mapping. nullptr on
    // failure. A view stays readable until it is unmapped, whether or not its
    // mapping and file are still open.
    virtual const std::byte* MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                             std::uint32_t length) = 0;
    virtual bool UnmapView(const void* viewBase) = 0;

    // --- Process and configuration ----------------------------------------------
    // Full path of the host executable (GetModuleFileNameA of the null module).
    virtual std::string ExecutablePath() = 0;
    // The character that ends the directory part of ExecutablePath().
    virtual char ExecutableDirectorySeparator() const = 0;
    // Whether `path` counts as absolute beyond the Windows forms ("\..." and
    // "X:..."), which the logic recognises itself.
    virtual bool IsNativeAbsolutePath(const std::string& path) const = 0;
    // GetPrivateProfileStringA with a 256-byte buffer: the value of `key` in
    // `section` of the INI file at `path`, or `fallback` when the file, the
    // section or the key is missing; cut to 255 bytes.
    virtual std::string ReadProfileString(const std::string& section, const std::string& key,
                                          const std::string& fallback,
                                          const std::string& path) = 0;

    // --- System check and removable-media lock ------------------------------------
    // Whether the system belongs to the family the packed archives require.
    virtual bool SystemQualifies() = 0;
    // Locks (or unlocks) the medium in drive `driveNumber` (1 = A, ..., 26 = Z;
    // 0 = the current default drive). True when the request was carried out.
    virtual bool LockRemovableMedium(std::uint8_t driveNumber, bool lock) = 0;
};

// The process-wide backend of this build.
Platform& DefaultPlatform();

}  // namespace doz::platform
