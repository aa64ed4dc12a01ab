#include "archive/media_lock.h"

#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::archive {

std::uint8_t DriveNumber(char driveLetter) {
    if (driveLetter >= 'A' && driveLetter <= 'Z') return std::uint8_t(driveLetter - 'A' + 1);
    if (driveLetter >= 'a' && driveLetter <= 'z') return std::uint8_t(driveLetter - 'a' + 1);
    return 0;
}

bool LockRemovableMedia(platform::System& system, char driveLetter, bool lock) {
    // The check runs on every call, unlock included, before anything else.
    if (!system.SystemQualifies()) DOZ_RAISE("Windows 95 以外では動作しません");
    return system.LockRemovableMedium(DriveNumber(driveLetter), lock);
}

}  // namespace doz::archive
