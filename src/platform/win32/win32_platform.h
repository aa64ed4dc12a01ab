// The backend over the Win32 API.
#pragma once

#include "platform/files.h"
#include "platform/system.h"
#include "platform/win32/dos_ioctl_request.h"

namespace doz::platform::win32 {

// Each operation is one Win32 call (or a short fixed sequence of them) with
// the arguments the interfaces name. A Handle is the HANDLE value itself.
class Win32Platform : public Files, public System {
public:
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
    char ExecutableDirectorySeparator() const override { return '\\'; }
    bool IsNativeAbsolutePath(const std::string&) const override { return false; }
    std::string ReadProfileString(const std::string& section, const std::string& key,
                                  const std::string& fallback, const std::string& path) override;

    // GetVersion: the Windows 95 family, version 4 or later.
    bool SystemQualifies() override;
    // The lock or unlock request of the VWIN32 DOS IOCTL service.
    bool LockRemovableMedium(std::uint8_t driveNumber, bool lock) override;

protected:
    // Sends `registers` to the VWIN32 DOS IOCTL service and lets it write them
    // back: opens "\\.\vwin32", calls DeviceIoControl with the block as input
    // and output, closes the device. Returns whether DeviceIoControl succeeded
    // (false when the device cannot be opened). Tests override it to watch the
    // request.
    virtual bool CallDosIoctl(DiocRegisters& registers);
};

}  // namespace doz::platform::win32
