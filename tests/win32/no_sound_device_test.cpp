// What the wave output backend gets from Wine on a machine without a sound
// device (the Windows 95 and NT runs of scripts/test-win32.sh, in a
// container without /dev/snd): ALSA has no default device, Wine lists no
// wave device, and opening one answers MMSYSERR_BADDEVICEID, which the
// player takes for a missing device.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/mm_result.h"
#include "platform/wave_output.h"

namespace doz::platform {
namespace {

TEST(Win32WithoutSoundDevice, OpeningAWaveDeviceAnswersBadDeviceId) {
    if (GetEnvironmentVariableA("DOZ_WAVE_OUT", nullptr, 0) != 0 ||
        GetFileAttributesA("Z:\\dev\\snd") != INVALID_FILE_ATTRIBUTES || waveOutGetNumDevs() != 0)
        GTEST_SKIP() << "this machine, or this run, has a sound device";

    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 22050;
    pcm.nAvgBytesPerSec = 44100;
    pcm.nBlockAlign = 2;
    pcm.wBitsPerSample = 16;
    std::vector<std::byte> record(sizeof pcm);
    std::memcpy(record.data(), &pcm, sizeof pcm);
    for (const std::uint32_t deviceId : {kWaveMapper, 0u}) {
        WaveOutHandle device{0x1234};
        EXPECT_EQ(DefaultWaveOutput().Open(device, deviceId, record, WindowHandle{0}, 0, 0),
                  kMmBadDeviceId)
            << deviceId;
        EXPECT_EQ(device, kNoWaveOut);
    }
}

}  // namespace
}  // namespace doz::platform
