// Stands in for the process's sound output until it is merged: an output
// without a device.
#include "platform/posix/audio/sound_output.h"

namespace doz::platform::posix::audio {
namespace {

class NoSoundOutput final : public SoundOutput {
public:
    bool HasDevice() const override { return false; }
    std::uint32_t SampleRate() const override { return 44100; }
    std::string SoundFontPath() const override { return "/usr/share/sounds/sf2/default-GM.sf2"; }
    bool Attach(std::shared_ptr<PcmSource>) override { return false; }
    void Detach(const PcmSource&) override {}
};

}  // namespace

SoundOutput& ProcessSoundOutput() {
    static NoSoundOutput output;
    return output;
}

}  // namespace doz::platform::posix::audio
