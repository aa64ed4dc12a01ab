// The files service: reading and writing files, and read-only mappings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/service.h"

namespace doz::platform {

// An opaque handle of a file or a file mapping. 0 and kInvalidHandle both
// mean failure, as with CreateFileA.
enum class Handle : std::uintptr_t {};
inline constexpr Handle kNullHandle{0};
inline constexpr Handle kInvalidHandle{~std::uintptr_t{0}};
inline constexpr bool IsValid(Handle handle) {
    return handle != kNullHandle && handle != kInvalidHandle;
}

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class Files : public Service {
public:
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
};

}  // namespace doz::platform
