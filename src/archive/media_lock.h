// The removable-media lock that a packed archive holds while it is open, and
// the system check that comes with it.
#pragma once

#include <cstdint>

#include "platform/system.h"

namespace doz::archive {

// Drive number of a drive letter: A/a = 1 ... Z/z = 26; anything else 0 (the
// current default drive).
std::uint8_t DriveNumber(char driveLetter);

// Checks the system (raising "Windows 95 以外では動作しません" when it does
// not qualify), then asks the system service to lock or unlock the medium in the
// drive. Returns whether the request was carried out; a refusal is no error.
bool LockRemovableMedia(platform::System& system, char driveLetter, bool lock);

}  // namespace doz::archive
