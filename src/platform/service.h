// What every service of the platform layer has in common.
//
// The logic above this layer reaches the operating system only through the
// service interfaces (files.h, system.h; services.h bundles them). Each
// backend (posix/, win32/) implements the services it offers. The contract
// follows the Win32 calls the logic was designed around: failures are
// reported by a sentinel result and the error code of the failing call is
// then available from LastError(), expressed as a Windows error code on every
// backend.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace doz::platform {

class Service {
public:
    virtual ~Service() = default;

    // The error code of the last call of this thread that failed
    // (GetLastError). There is one code per thread, whichever service made
    // the call: every service of a backend answers the same.
    virtual std::int32_t LastError() = 0;
};

}  // namespace doz::platform
