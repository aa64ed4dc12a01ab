#include "platform/posix/midi/fluid_synth.h"

#include <fluidsynth.h>

#include <algorithm>

namespace doz::platform::posix::midi {
namespace {

struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};

}  // namespace

// The synthesizer goes before its settings.
struct FluidSynth::Handles {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
};

std::unique_ptr<MidiSynth> FluidSynth::Create(std::uint32_t sampleRate, const std::string& soundFont) {
    auto handles = std::make_unique<Handles>();
    handles->settings.reset(new_fluid_settings());
    if (!handles->settings) return nullptr;
    fluid_settings_t* settings = handles->settings.get();
    fluid_settings_setnum(settings, "synth.sample-rate", double(sampleRate));
    // One rendering thread, the output's: the output is the same from run
    // to run. The engine serialises every call, so FluidSynth's own lock is
    // not needed.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    handles->synth.reset(new_fluid_synth(settings));
    if (!handles->synth) return nullptr;
    if (fluid_synth_sfload(handles->synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return std::unique_ptr<MidiSynth>(new FluidSynth(std::move(handles)));
}

FluidSynth::FluidSynth(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

FluidSynth::~FluidSynth() = default;

void FluidSynth::ShortMessage(std::span<const std::uint8_t> message) {
    if (message.empty()) return;
    fluid_synth_t* synth = handles_->synth.get();
    const std::uint8_t status = message[0];
    const int channel = status & 0x0F;
    const int data1 = message.size() > 1 ? message[1] : 0;
    const int data2 = message.size() > 2 ? message[2] : 0;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90: fluid_synth_noteon(synth, channel, data1, data2); break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7); break;
    default:
        // System messages: only a reset changes what the synthesizer plays.
        if (status == 0xFF) fluid_synth_system_reset(synth);
        break;
    }
}

void FluidSynth::LongMessage(std::span<const std::uint8_t> message) {
    // FluidSynth takes the bytes between F0 and F7; other long data (escaped
    // real-time or common messages) has nothing for it.
    if (message.size() < 2 || message.front() != 0xF0) return;
    std::size_t end = message.size();
    if (message[end - 1] == 0xF7) --end;
    if (end <= 1) return;
    fluid_synth_sysex(handles_->synth.get(), reinterpret_cast<const char*>(message.data() + 1),
                      int(end - 1), nullptr, nullptr, nullptr, 0);
}

void FluidSynth::Render(std::span<float> mix) {
    constexpr std::size_t kPieceFrames = 4096;
    std::size_t done = 0;
    const std::size_t frames = mix.size() / 2;
    if (scratch_.size() < kPieceFrames * 2) scratch_.resize(kPieceFrames * 2);
    while (done < frames) {
        const std::size_t piece = std::min(kPieceFrames, frames - done);
        fluid_synth_write_float(handles_->synth.get(), int(piece), scratch_.data(), 0, 2,
                                scratch_.data(), 1, 2);
        float* target = mix.data() + done * 2;
        for (std::size_t i = 0; i < piece * 2; ++i) target[i] += scratch_[i];
        done += piece;
    }
    rendered_ += frames;
}

void FluidSynth::Reset() { fluid_synth_system_reset(handles_->synth.get()); }

}  // namespace doz::platform::posix::midi
