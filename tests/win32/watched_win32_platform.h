// The Win32 backend with its VWIN32 requests recorded on their way to the
// real device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/dos_ioctl_request.h"
#include "platform/win32/win32_platform.h"

namespace doz::test {

struct RecordedDosIoctl {
    platform::win32::DiocRegisters sent;      // as the backend filled it
    platform::win32::MediaLockParameters parameters;  // the block EDX pointed to
    bool callSucceeded = false;
    platform::win32::DiocRegisters returned;  // as the service wrote it back
};

class WatchedWin32Platform : public platform::win32::Win32Platform {
public:
    std::vector<RecordedDosIoctl> requests;

protected:
    bool CallDosIoctl(platform::win32::DiocRegisters& registers) override {
        RecordedDosIoctl record;
        record.sent = registers;
        record.parameters = *reinterpret_cast<const platform::win32::MediaLockParameters*>(
            static_cast<std::uintptr_t>(registers.edx));
        record.callSucceeded = Win32Platform::CallDosIoctl(registers);
        record.returned = registers;
        requests.push_back(record);
        return record.callSucceeded;
    }
};

}  // namespace doz::test
