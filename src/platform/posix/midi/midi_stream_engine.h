// MIDI stream output of our own: midiStream... and midiOut... as the
// system offers them, played through a synthesizer into the process's sound
// output. One stream is open at a time (the MIDI mapper's one device); its
// notices reach the completion routine on the engine's notice thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/midi_stream_output.h"
#include "platform/posix/audio/sound_output.h"
#include "platform/posix/midi/midi_synth.h"
#include "platform/posix/midi/notice_thread.h"
#include "platform/posix/midi/stream_playback.h"

namespace doz::platform::posix::midi {

// MIDIERR_INVALIDSETUP: what midiStreamOpen answers on a system without a
// MIDI output device (the mapper has nothing to map to).
inline constexpr std::uint32_t kMidiInvalidSetup = 69;
// The size of MIDIHDR on the 32-bit system: the least a caller may pass.
inline constexpr std::uint32_t kSmallestHeaderSize = 64;

class MidiStreamEngine final : public MidiStreamOutput {
public:
    MidiStreamEngine(audio::SoundOutput& output, MidiSynthFactory makeSynth);
    // Closes a stream left open (its queued buffers come back first).
    ~MidiStreamEngine() override;

    std::uint32_t Open(MidiStreamHandle& stream, std::uint32_t& deviceId, MidiStreamCallback callback,
                       std::uintptr_t instance) override;
    std::uint32_t SetProperty(MidiStreamHandle stream, std::uint32_t property,
                              std::uint32_t value) override;
    std::uint32_t PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                std::uint32_t headerSize) override;
    std::uint32_t UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                  std::uint32_t headerSize) override;
    std::uint32_t Out(MidiStreamHandle stream, MidiHeader* header, std::uint32_t headerSize) override;
    std::uint32_t Restart(MidiStreamHandle stream) override;
    std::uint32_t Pause(MidiStreamHandle stream) override;
    std::uint32_t Stop(MidiStreamHandle stream) override;
    std::uint32_t Close(MidiStreamHandle stream) override;
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override;

    // Returns when every notice posted so far has been delivered.
    void DrainNotices() { notices_.Drain(); }

private:
    // The open stream's playback, or nullptr when `stream` is not it; under
    // mutex_, which every call holds for its whole run (the output's thread
    // never takes it).
    StreamPlayback* Find(MidiStreamHandle stream);
    MidiSynth* SynthFor(std::uint32_t sampleRate, const std::string& soundFont);

    audio::SoundOutput& output_;
    MidiSynthFactory makeSynth_;
    NoticeThread notices_;
    std::mutex mutex_;
    // Kept from one stream to the next: loading a SoundFont takes long.
    std::unique_ptr<MidiSynth> synth_;
    std::uint32_t synthRate_ = 0;
    std::string synthSoundFont_;
    std::shared_ptr<StreamPlayback> playback_;
    NoticeTarget target_;
    std::uintptr_t lastHandle_ = 0;
};

}  // namespace doz::platform::posix::midi
