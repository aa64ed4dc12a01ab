// The register block of a DOS IOCTL request through the VWIN32 device, and
// the request that locks or unlocks a removable medium.
//
// Only the Windows 95 family offers the VWIN32 device. Its DOS IOCTL service
// (control code 1) runs an interrupt 21h call with the registers of the block
// and writes the registers back into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::platform::win32 {

// The DeviceIoControl code of the VWIN32 DOS IOCTL service.
inline constexpr std::uint32_t kVwin32DiocDosIoctl = 1;

// DIOC_REGISTERS: seven 32-bit registers in this order; 28 bytes.
struct DiocRegisters {
    std::uint32_t ebx = 0;
    std::uint32_t edx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t eax = 0;
    std::uint32_t edi = 0;
    std::uint32_t esi = 0;
    std::uint32_t flags = 0;
};
static_assert(sizeof(DiocRegisters) == 28);
static_assert(offsetof(DiocRegisters, flags) == 24);

inline constexpr std::uint32_t kCarryFlag = 0x0001;

// Interrupt 21h, function 44h subfunction 0Dh: generic IOCTL for block devices.
inline constexpr std::uint32_t kGenericBlockIoctl = 0x440D;
// Category 08h (disk drive), minor code 48h: lock or unlock removable media.
inline constexpr std::uint32_t kLockOrUnlockRemovableMedia = 0x0848;

// The 2-byte parameter block whose address travels in EDX.
struct MediaLockParameters {
    std::uint8_t operation = 0;  // 0 lock, 1 unlock
    std::uint8_t lockCount = 0;  // filled in by the service; ignored
};
static_assert(sizeof(MediaLockParameters) == 2);

inline constexpr std::uint8_t kLockMedium = 0;
inline constexpr std::uint8_t kUnlockMedium = 1;

// The parameter block for a lock (true) or an unlock (false) request.
constexpr MediaLockParameters MakeMediaLockParameters(bool lock) {
    return MediaLockParameters{lock ? kLockMedium : kUnlockMedium, 0};
}

// The request for the drive numbered `driveNumber` (1 = A ... 26 = Z, 0 the
// default drive), with `parametersAddress` the 32-bit address of its
// parameter block. The carry flag is set in advance, so that a request the
// service leaves untouched reads as failed.
constexpr DiocRegisters MakeMediaLockRequest(std::uint8_t driveNumber,
                                             std::uint32_t parametersAddress) {
    DiocRegisters registers;
    registers.ebx = driveNumber;
    registers.edx = parametersAddress;
    registers.ecx = kLockOrUnlockRemovableMedia;
    registers.eax = kGenericBlockIoctl;
    registers.flags = kCarryFlag;
    return registers;
}

// Whether the service carried the request out: the call succeeded and the
// carry flag it wrote back is clear.
constexpr bool RequestSucceeded(bool callSucceeded, const DiocRegisters& returned) {
    return callSucceeded && (returned.flags & kCarryFlag) == 0;
}

}  // namespace doz::platform::win32
