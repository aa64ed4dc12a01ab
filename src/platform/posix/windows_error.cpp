#include "platform/posix/windows_error.h"

#include <cerrno>

#include "platform/error_codes.h"

namespace doz::platform::posix {
namespace {
constexpr std::int32_t kNoAccess = 998;   // ERROR_NOACCESS (bad buffer address)
constexpr std::int32_t kGenFailure = 31;  // ERROR_GEN_FAILURE
}  // namespace

// errno                      call          Windows code
// -------------------------  ------------  ----------------------------------------
// ENOENT                     any           2   ERROR_FILE_NOT_FOUND, or
//                                          3   ERROR_PATH_NOT_FOUND when the directory
//                                              that should hold the file is missing
// ENOTDIR                    any           3   ERROR_PATH_NOT_FOUND
// EACCES, EPERM, EISDIR,     any           5   ERROR_ACCESS_DENIED
//   EROFS
// EMFILE, ENFILE             any           4   ERROR_TOO_MANY_OPEN_FILES
// EBADF                      any           6   ERROR_INVALID_HANDLE
// ENOMEM                     any           8   ERROR_NOT_ENOUGH_MEMORY
// EIO                        read          30  ERROR_READ_FAULT
// EIO                        write         29  ERROR_WRITE_FAULT
// EINVAL                     seek          131 ERROR_NEGATIVE_SEEK (the only way
//                                              lseek() fails with EINVAL here)
// EINVAL                     other calls   87  ERROR_INVALID_PARAMETER
// ENOSPC, EDQUOT, EFBIG      any           112 ERROR_DISK_FULL
// ENAMETOOLONG               any           206 ERROR_FILENAME_EXCED_RANGE
// EFAULT                     any           998 ERROR_NOACCESS
// anything else (and EIO     any           31  ERROR_GEN_FAILURE
//   outside read and write)
std::int32_t WindowsErrorFromErrno(int errnoValue, FailedCall call, ParentDirectory parent) {
    switch (errnoValue) {
        case ENOENT:
            return parent == ParentDirectory::kMissing ? error::kPathNotFound
                                                       : error::kFileNotFound;
        case ENOTDIR:
            return error::kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return error::kAccessDenied;
        case EMFILE:
        case ENFILE:
            return error::kTooManyOpenFiles;
        case EBADF:
            return error::kInvalidHandle;
        case ENOMEM:
            return error::kNotEnoughMemory;
        case EIO:
            if (call == FailedCall::kRead) return error::kReadFault;
            if (call == FailedCall::kWrite) return error::kWriteFault;
            return kGenFailure;
        case EINVAL:
            return call == FailedCall::kSeek ? error::kNegativeSeek : error::kInvalidParameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::kDiskFull;
        case ENAMETOOLONG:
            return error::kFilenameTooLong;
        case EFAULT:
            return kNoAccess;
        default:
            return kGenFailure;
    }
}

}  // namespace doz::platform::posix
