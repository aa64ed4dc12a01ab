// MMRESULT codes of the multimedia services.
#pragma once

#include <cstdint>

namespace doz::platform {

inline constexpr std::uint32_t kMmNoError = 0;          // MMSYSERR_NOERROR
inline constexpr std::uint32_t kMmError = 1;            // MMSYSERR_ERROR
inline constexpr std::uint32_t kMmBadDeviceId = 2;      // MMSYSERR_BADDEVICEID
inline constexpr std::uint32_t kMmNotEnabled = 3;       // MMSYSERR_NOTENABLED
inline constexpr std::uint32_t kMmAllocated = 4;        // MMSYSERR_ALLOCATED
inline constexpr std::uint32_t kMmInvalidHandle = 5;    // MMSYSERR_INVALHANDLE
inline constexpr std::uint32_t kMmNoDriver = 6;         // MMSYSERR_NODRIVER
inline constexpr std::uint32_t kMmNoMemory = 7;         // MMSYSERR_NOMEM
inline constexpr std::uint32_t kMmNotSupported = 8;     // MMSYSERR_NOTSUPPORTED
inline constexpr std::uint32_t kMmBadErrorNumber = 9;   // MMSYSERR_BADERRNUM
inline constexpr std::uint32_t kMmInvalidFlag = 10;     // MMSYSERR_INVALFLAG
inline constexpr std::uint32_t kMmInvalidParameter = 11;  // MMSYSERR_INVALPARAM
inline constexpr std::uint32_t kWaveBadFormat = 32;     // WAVERR_BADFORMAT
inline constexpr std::uint32_t kWaveStillPlaying = 33;  // WAVERR_STILLPLAYING
inline constexpr std::uint32_t kWaveUnprepared = 34;    // WAVERR_UNPREPARED
inline constexpr std::uint32_t kMidiUnprepared = 64;    // MIDIERR_UNPREPARED
inline constexpr std::uint32_t kMidiStillPlaying = 65;  // MIDIERR_STILLPLAYING
inline constexpr std::uint32_t kMidiNoDevice = 68;      // MIDIERR_NODEVICE
inline constexpr std::uint32_t kMidiBadOpenMode = 70;   // MIDIERR_BADOPENMODE

}  // namespace doz::platform
