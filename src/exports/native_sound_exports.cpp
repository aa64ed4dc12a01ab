// Native hosts only: the choice of where the library's sound goes.
#include <algorithm>
#include <memory>

#include "doz2orar.h"
#include "platform/native_path.h"
#include "platform/posix/audio/device_output.h"
#include "platform/posix/audio/memory_recorder.h"
#include "platform/posix/audio/pcm16.h"
#include "platform/posix/audio/process_sound_output.h"
#include "platform/posix/audio/silent_output.h"
#include "platform/posix/audio/wav_file_output.h"

namespace {

namespace audio = doz::platform::posix::audio;

constexpr DWORD kLowestRate = 8000;
constexpr DWORD kHighestRate = 192000;

std::shared_ptr<audio::SoundOutputBase> MakeOutput(int kind, const char* wavPath, std::uint32_t rate) {
    switch (kind) {
    case DOZ_SOUND_DEVICE: return std::make_shared<audio::DeviceOutput>(rate);
    case DOZ_SOUND_NONE: return std::make_shared<audio::SilentOutput>();
    case DOZ_SOUND_WAV_FILE:
        if (wavPath == nullptr || *wavPath == '\0') return nullptr;
        return audio::WavFileOutput::Create(doz::platform::NativePath(wavPath), rate, true);
    case DOZ_SOUND_RECORDER: return std::make_shared<audio::MemoryRecorder>(rate, true);
    default: return nullptr;
    }
}

}  // namespace

extern "C" {

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseSoundOutput(int kind, const char* wavPath, DWORD sampleRate) {
    const DWORD rate = sampleRate == 0 ? audio::kDefaultSampleRate : sampleRate;
    if (rate < kLowestRate || rate > kHighestRate) return FALSE;
    std::shared_ptr<audio::SoundOutputBase> output = MakeOutput(kind, wavPath, rate);
    if (!output) return FALSE;
    if (!audio::ChooseProcessSoundOutput(output)) {
        output->Abandon();
        return FALSE;
    }
    return TRUE;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseSoundFont(const char* path) {
    if (path == nullptr) return FALSE;
    return audio::ChooseProcessSoundFont(path) ? TRUE : FALSE;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_FinishSoundOutput(void) {
    return audio::FinishProcessSoundOutput() ? TRUE : FALSE;
}

DOZ2ORAR_API DWORD DOZ2ORAR_CALL doz_GetRecordedSound(short* samples, DWORD count) {
    const auto recorder = std::dynamic_pointer_cast<audio::MemoryRecorder>(audio::ProcessSoundOutputObject());
    if (!recorder) return 0;
    const std::vector<float> recorded = recorder->Samples();
    if (samples != nullptr) {
        const std::size_t copied = std::min<std::size_t>(count, recorded.size());
        std::transform(recorded.begin(), recorded.begin() + std::ptrdiff_t(copied), samples,
                       audio::ToPcm16);
    }
    return DWORD(std::min<std::size_t>(recorded.size(), 0xFFFFFFFFu));
}

}  // extern "C"
