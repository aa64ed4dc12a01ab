#include "audio/device_errors.h"

#include "frame/error.h"
#include "platform/mm_result.h"

namespace doz::audio {

namespace {

constexpr std::uint32_t kErrorTextSize = 256;
// MIDIERR_INVALIDSETUP: what the MIDI mapper answers when the system has no
// MIDI output at all (Wine without a MIDI port does).
constexpr std::uint32_t kMidiInvalidSetup = 69;

}  // namespace

void RaiseWaveError(platform::WaveOutput& output, const char* call, std::uint32_t code) {
    char text[kErrorTextSize] = {};
    const std::uint32_t query = output.GetErrorText(code, text, kErrorTextSize);
    text[kErrorTextSize - 1] = '\0';
    if (query != platform::kMmNoError) {
        DOZ_RAISE("%s: エラー %d (WaveOutError: エラー %d)", call, int(code), int(query));
    }
    DOZ_RAISE("%s: %s", call, text);
}

void RaiseMidiError(platform::MidiStreamOutput& output, const char* piece, const char* call,
                    std::uint32_t code) {
    char text[kErrorTextSize] = {};
    const std::uint32_t query = output.GetErrorText(code, text, kErrorTextSize);
    text[kErrorTextSize - 1] = '\0';
    if (query != platform::kMmNoError) {
        DOZ_RAISE("%s: %s: エラー %d (MidiOutError: エラー %d)", piece, call, int(code), int(query));
    }
    DOZ_RAISE("%s: %s: %s", piece, call, text);
}

bool IsNoWaveDevice(std::uint32_t result) {
    return result == platform::kMmBadDeviceId || result == platform::kMmNoDriver;
}

bool IsNoMidiDevice(std::uint32_t result) {
    return result == platform::kMmBadDeviceId || result == platform::kMmNoDriver ||
           result == platform::kMidiNoDevice || result == kMidiInvalidSetup;
}

}  // namespace doz::audio
