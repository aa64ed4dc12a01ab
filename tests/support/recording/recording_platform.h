// A backend that passes every call on to another backend and records it, so
// that tests can check which platform calls the logic makes and in which
// order. It can also stand in for the system check and the media lock, make
// single operations fail with a chosen error code, and pretend another
// executable path.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "frame/mutex.h"

namespace doz::platform {

class RecordingPlatform final : public Platform {
public:
    explicit RecordingPlatform(Platform& inner) : inner_(inner) {}

    // --- What the tests set -------------------------------------------------------
    std::optional<bool> systemQualifies;     // answer of SystemQualifies instead of the backend's
    std::optional<bool> lockGranted;         // answer of LockRemovableMedium instead of the backend's
    std::optional<std::string> executablePath;
    std::optional<char> executableSeparator;
    // Operation name (as recorded, first word) -> error code: the operation
    // fails with that code instead of being passed on.
    void FailOperation(const std::string& operation, std::int32_t errorCode);
    // The operation raises std::bad_alloc instead of being passed on, as the
    // logic would see memory running out at that point.
    void RunOutOfMemoryAt(const std::string& operation);

    // --- What the tests read ------------------------------------------------------
    std::vector<std::string> Calls() const;
    // The recorded calls whose first word is `operation`.
    std::vector<std::string> CallsOf(const std::string& operation) const;
    void ClearCalls();

    // --- Platform ------------------------------------------------------------------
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
    const std::byte* MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                     std::uint32_t length) override;
    bool UnmapView(const void* viewBase) override;
    std::string ExecutablePath() override;
    char ExecutableDirectorySeparator() const override;
    bool IsNativeAbsolutePath(const std::string& path) const override;
    std::string ReadProfileString(const std::string& section, const std::string& key,
                                  const std::string& fallback, const std::string& path) override;
    bool SystemQualifies() override;
    bool LockRemovableMedium(std::uint8_t driveNumber, bool lock) override;

private:
    void Record(std::string call);
    // True (and the error code set) when `operation` is made to fail.
    bool Injected(const std::string& operation);

    Platform& inner_;
    mutable frame::Mutex mutex_;
    std::vector<std::string> calls_;
    std::map<std::string, std::int32_t> failures_;
    std::set<std::string> outOfMemory_;
    std::set<Handle> mappings_;
    std::optional<std::int32_t> injectedError_;
};

}  // namespace doz::platform
