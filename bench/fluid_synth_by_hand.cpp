#include "fluid_synth_by_hand.h"

#include <algorithm>

namespace doz::bench {

FluidSynthByHand::FluidSynthByHand(std::uint32_t sampleRate, const char* soundFont)
    : settings_(new_fluid_settings()) {
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    synth_ = new_fluid_synth(settings_);
    fluid_synth_sfload(synth_, soundFont, 1);
}

FluidSynthByHand::~FluidSynthByHand() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

void FluidSynthByHand::Rewind() {
    fluid_synth_system_reset(synth_);
    next_ = 0;
}

void FluidSynthByHand::Render(std::span<float> mix, std::uint64_t first, const std::vector<DueMessage>& messages) {
    const std::uint64_t frames = mix.size() / 2;
    std::uint64_t at = 0;
    while (at < frames) {
        while (next_ < messages.size() && messages[next_].frame <= first + at) Send(messages[next_++].bytes);
        std::uint64_t end = frames;
        if (next_ < messages.size()) end = std::min<std::uint64_t>(end, messages[next_].frame - first);
        fluid_synth_write_float(synth_, int(end - at), mix.data() + at * 2, 0, 2, mix.data() + at * 2, 1, 2);
        at = end;
    }
}

void FluidSynthByHand::Send(const std::uint8_t* m) {
    const int channel = m[0] & 0x0F;
    switch (m[0] & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, m[1]); break;
    case 0x90: fluid_synth_noteon(synth_, channel, m[1], m[2]); break;
    case 0xA0: fluid_synth_key_pressure(synth_, channel, m[1], m[2]); break;
    case 0xB0: fluid_synth_cc(synth_, channel, m[1], m[2]); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, m[1]); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, m[1]); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, m[1] | m[2] << 7); break;
    default: break;
    }
}

}  // namespace doz::bench
