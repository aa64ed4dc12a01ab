// The platform backend for POSIX systems (Linux).
//
// It gives the logic the Win32 behaviour it was written against: Windows
// error codes, Windows-style paths found whatever the case of their names,
// file mappings with the 65,536-byte view granularity, and an INI reader
// with the contract of GetPrivateProfileStringA.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/posix/mapped_region.h"
#include "platform/posix/unique_fd.h"

namespace doz::platform::posix {

// Views start at multiples of this, as MapViewOfFile's allocation
// granularity demands, whatever the page size.
inline constexpr std::uint32_t kViewOffsetGranularity = 65536;

class PosixPlatform final : public Files, public System {
public:
    PosixPlatform() = default;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;
    ~PosixPlatform() override = default;

    Handle OpenForReading(const std::string& path) override;
    Handle CreateForWriting(const std::string& path) override;
    bool Read(Handle file, void* buffer, std::uint32_t length, std::uint32_t& bytesRead) override;
    bool Write(Handle file, const void* buffer, std::uint32_t length,
               std::uint32_t& bytesWritten) override;
    bool Seek(Handle file, std::int64_t offset, SeekOrigin origin) override;
    std::uint32_t FileSize(Handle file) override;
    bool Close(Handle handle) override;
    std::int32_t LastError() override;

    Handle CreateReadOnlyMapping(Handle file) override;
    // Fails with ERROR_ACCESS_DENIED (5) when the view would reach past the
    // end of the mapping, or past the end of the file as it is now: unlike
    // Windows, POSIX lets a mapped file shrink, and touching a view beyond
    // its end would raise SIGBUS. (A file shrunk after the view was made is
    // still the caller's risk.)
    const std::byte* MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                     std::uint32_t length) override;
    bool UnmapView(const void* viewBase) override;

    std::string ExecutablePath() override;
    char ExecutableDirectorySeparator() const override { return '/'; }
    bool IsNativeAbsolutePath(const std::string& path) const override;
    std::string ReadProfileString(const std::string& section, const std::string& key,
                                  const std::string& fallback, const std::string& path) override;

    bool SystemQualifies() override { return true; }
    // There is no removable-medium lock to take here: refuses quietly.
    bool LockRemovableMedium(std::uint8_t driveNumber, bool lock) override;

private:
    // The descriptors are shared so that a call can use one without holding
    // the table's lock while another thread closes the handle.
    struct OpenFile {
        std::shared_ptr<UniqueFd> fd;
        bool readable = false;
        bool writable = false;
    };
    struct Mapping {
        std::shared_ptr<UniqueFd> fd;  // a duplicate of the file's descriptor
        std::uint64_t size = 0;        // the file's size when the mapping was made
    };
    using Entry = std::variant<OpenFile, Mapping>;

    Handle Insert(Entry entry);
    // Copies of the entry of `handle`; nullopt (and ERROR_INVALID_HANDLE) for
    // an unknown handle or one of the other kind.
    std::optional<OpenFile> FindFile(Handle handle);
    std::optional<Mapping> FindMapping(Handle handle);

    std::mutex mutex_;
    std::uintptr_t lastHandle_ = 0;
    std::unordered_map<std::uintptr_t, Entry> handles_;
    std::map<const std::byte*, MappedRegion> views_;
};

}  // namespace doz::platform::posix
