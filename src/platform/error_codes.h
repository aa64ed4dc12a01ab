// Windows error codes that the backends report for the common cases, on
// every backend.
#pragma once

#include <cstdint>

namespace doz::platform {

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

}  // namespace doz::platform
