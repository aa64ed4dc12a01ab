// The system service: the host executable, profile (INI) strings, the check
// of the system and the removable-media lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/service.h"

namespace doz::platform {

class System : public Service {
public:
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

}  // namespace doz::platform
