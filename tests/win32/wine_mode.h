// Which Windows version Wine reports to this process.
#pragma once

#include <windows.h>

namespace doz::test {

// True when GetVersion reports the Windows 95 family.
inline bool ReportsWindows9x() { return (GetVersion() & 0x80000000u) != 0; }

inline constexpr const char kNeedsWin95Mode[] =
    "this test needs Wine in Windows 95 mode (label win95; scripts/test-win32.sh sets it)";
inline constexpr const char kNeedsNtMode[] =
    "this test needs Wine in its default NT mode (label nt; scripts/test-win32.sh sets it)";

}  // namespace doz::test
