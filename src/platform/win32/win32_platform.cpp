#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/system_version.h"
#include "platform/win32/unique_win32_handle.h"

namespace doz::platform::win32 {
namespace {

static_assert(sizeof(void*) == 4, "the VWIN32 service takes 32-bit addresses");

HANDLE ToNative(Handle handle) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)); }
Handle FromNative(HANDLE handle) { return Handle{reinterpret_cast<std::uintptr_t>(handle)}; }

DWORD MoveMethod(SeekOrigin origin) {
    switch (origin) {
        case SeekOrigin::kBegin: return FILE_BEGIN;
        case SeekOrigin::kCurrent: return FILE_CURRENT;
        case SeekOrigin::kEnd: return FILE_END;
    }
    return FILE_BEGIN;
}

constexpr DWORD kModulePathBufferSize = 260;
constexpr DWORD kProfileBufferSize = 256;
constexpr char kVwin32DeviceName[] = "\\\\.\\vwin32";

}  // namespace

Handle Win32Platform::OpenForReading(const std::string& path) {
    return FromNative(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

Handle Win32Platform::CreateForWriting(const std::string& path) {
    return FromNative(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool Win32Platform::Read(Handle file, void* buffer, std::uint32_t length, std::uint32_t& bytesRead) {
    DWORD done = 0;
    const BOOL ok = ReadFile(ToNative(file), buffer, length, &done, nullptr);
    bytesRead = done;
    return ok != FALSE;
}

bool Win32Platform::Write(Handle file, const void* buffer, std::uint32_t length,
                          std::uint32_t& bytesWritten) {
    DWORD done = 0;
    const BOOL ok = WriteFile(ToNative(file), buffer, length, &done, nullptr);
    bytesWritten = done;
    return ok != FALSE;
}

bool Win32Platform::Seek(Handle file, std::int64_t offset, SeekOrigin origin) {
    LONG high = static_cast<LONG>(offset >> 32);
    const LONG low = static_cast<LONG>(static_cast<std::uint32_t>(offset));
    // 0xFFFFFFFF is also a valid low part of a position; only the error code
    // tells a failure apart.
    SetLastError(NO_ERROR);
    const DWORD result = SetFilePointer(ToNative(file), low, &high, MoveMethod(origin));
    return !(result == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

std::uint32_t Win32Platform::FileSize(Handle file) { return GetFileSize(ToNative(file), nullptr); }

bool Win32Platform::Close(Handle handle) { return CloseHandle(ToNative(handle)) != FALSE; }

std::int32_t Win32Platform::LastError() { return static_cast<std::int32_t>(GetLastError()); }

Handle Win32Platform::CreateReadOnlyMapping(Handle file) {
    return FromNative(CreateFileMappingA(ToNative(file), nullptr, PAGE_READONLY, 0, 0, nullptr));
}

const std::byte* Win32Platform::MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                                std::uint32_t length) {
    return static_cast<const std::byte*>(MapViewOfFile(ToNative(mapping), FILE_MAP_READ, 0, offset, length));
}

bool Win32Platform::UnmapView(const void* viewBase) { return UnmapViewOfFile(viewBase) != FALSE; }

std::string Win32Platform::ExecutablePath() {
    char buffer[kModulePathBufferSize] = {};
    const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, kModulePathBufferSize);
    // A path cut to the buffer may come back without its terminating zero.
    return std::string(buffer, length < kModulePathBufferSize ? length : kModulePathBufferSize);
}

std::string Win32Platform::ReadProfileString(const std::string& section, const std::string& key,
                                             const std::string& fallback, const std::string& path) {
    char buffer[kProfileBufferSize] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, kProfileBufferSize,
                             path.c_str());
    buffer[kProfileBufferSize - 1] = '\0';
    return std::string(buffer);
}

bool Win32Platform::SystemQualifies() { return VersionQualifies(GetVersion()); }

bool Win32Platform::LockRemovableMedium(std::uint8_t driveNumber, bool lock) {
    MediaLockParameters parameters = MakeMediaLockParameters(lock);
    DiocRegisters registers = MakeMediaLockRequest(
        driveNumber, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&parameters)));
    const bool called = CallDosIoctl(registers);
    return RequestSucceeded(called, registers);
}

bool Win32Platform::CallDosIoctl(DiocRegisters& registers) {
    const UniqueWin32Handle device(
        CreateFileA(kVwin32DeviceName, 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!device.Valid()) return false;
    DWORD returned = 0;
    return DeviceIoControl(device.Get(), kVwin32DiocDosIoctl, &registers, sizeof registers, &registers,
                           sizeof registers, &returned, nullptr) != FALSE;
}

}  // namespace doz::platform::win32
