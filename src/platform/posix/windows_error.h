// Translation of errno values into the Windows error codes that the
// platform interface reports.
#pragma once

#include <cstdint>

namespace doz::platform::posix {

// The kind of call that failed; a few errno values mean different things
// depending on it.
enum class FailedCall {
    kOpen,   // open(), stat() and friends on a path
    kRead,   // read()
    kWrite,  // write(), and close() of a file opened for writing
    kSeek,   // lseek()
    kOther,  // fstat(), mmap(), dup(), close() of a read-only file, ...
};

// Whether the directory that should hold the last component of a path
// exists; only consulted for ENOENT.
enum class ParentDirectory { kExists, kMissing };

// The Windows error code that a Win32 call would have reported for a POSIX
// call that failed with `errnoValue`.
std::int32_t WindowsErrorFromErrno(int errnoValue, FailedCall call,
                                   ParentDirectory parent = ParentDirectory::kExists);

}  // namespace doz::platform::posix
