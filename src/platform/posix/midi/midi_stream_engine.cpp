#include "platform/posix/midi/midi_stream_engine.h"

#include <cstring>

#include "platform/mm_result.h"
#include "platform/posix/midi/error_text.h"

namespace doz::platform::posix::midi {

MidiStreamEngine::MidiStreamEngine(audio::SoundOutput& output, MidiSynthFactory makeSynth)
    : output_(output), makeSynth_(std::move(makeSynth)) {}

MidiStreamEngine::~MidiStreamEngine() {
    // A stream left open: its buffers come back to their owner, who may
    // still close it from the completion routine; whatever is left is
    // closed here.
    MidiStreamHandle stream = kNoMidiStream;
    {
        std::lock_guard lock(mutex_);
        if (playback_) stream = target_.stream;
    }
    if (stream == kNoMidiStream) return;
    Stop(stream);
    notices_.Drain();
    Close(stream);
    notices_.Drain();
}

StreamPlayback* MidiStreamEngine::Find(MidiStreamHandle stream) {
    if (!playback_ || stream == kNoMidiStream || stream != target_.stream) return nullptr;
    return playback_.get();
}

MidiSynth* MidiStreamEngine::SynthFor(std::uint32_t sampleRate, const std::string& soundFont) {
    if (!synth_ || synthRate_ != sampleRate || synthSoundFont_ != soundFont) {
        synth_.reset();
        synth_ = makeSynth_(sampleRate, soundFont);
        synthRate_ = sampleRate;
        synthSoundFont_ = soundFont;
        if (!synth_) return nullptr;
    }
    synth_->Reset();
    return synth_.get();
}

std::uint32_t MidiStreamEngine::Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                                     MidiStreamCallback callback, std::uintptr_t instance) {
    std::lock_guard lock(mutex_);
    // A failed open gives no handle.
    stream = kNoMidiStream;
    // Without a device there is no device 0 either; the mapper answers
    // that its setup has nothing to map to, as the system does.
    if (deviceId != kMidiMapper && (deviceId != 0 || !output_.HasDevice())) return kMmBadDeviceId;
    if (playback_) return kMmAllocated;
    // No device, or no synthesizer to stand for one: the answer of a
    // system without MIDI output.
    if (!output_.HasDevice()) return kMidiInvalidSetup;
    const std::uint32_t sampleRate = output_.SampleRate();
    MidiSynth* synth = SynthFor(sampleRate, output_.SoundFontPath());
    if (synth == nullptr) return kMidiInvalidSetup;
    const NoticeTarget target{&notices_, callback, MidiStreamHandle(++lastHandle_), instance};
    auto playback = std::make_shared<StreamPlayback>(*synth, output_, target, sampleRate);
    if (!output_.Attach(playback)) return kMidiInvalidSetup;
    playback_ = std::move(playback);
    target_ = target;
    stream = target.stream;
    target_.Post(kMidiOutOpenMessage, 0);
    return kMmNoError;
}

std::uint32_t MidiStreamEngine::SetProperty(MidiStreamHandle stream, std::uint32_t property,
                                            std::uint32_t value) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    // The flag that asks for a set may come with the property or not: this
    // interface only sets.
    switch (property & ~kMidiPropertySet) {
    case kMidiPropertyTimeDivision: return playback->SetTimeDivision(value);
    case kMidiPropertyTempo: return playback->SetTempo(value);
    default: return kMmInvalidParameter;
    }
}

std::uint32_t MidiStreamEngine::PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                              std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    return playback->Prepare(header);
}

std::uint32_t MidiStreamEngine::UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                                std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    return playback->Unprepare(header);
}

std::uint32_t MidiStreamEngine::Out(MidiStreamHandle stream, MidiHeader* header,
                                    std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) {
        // As the system answers: an unprepared header before the handle.
        const bool unprepared = header != nullptr && (header->flags & kMidiHeaderPrepared) == 0;
        return unprepared ? kMidiUnprepared : kMmInvalidHandle;
    }
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    return playback->Queue(header);
}

std::uint32_t MidiStreamEngine::Restart(MidiStreamHandle stream) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    playback->Restart();
    return kMmNoError;
}

std::uint32_t MidiStreamEngine::Pause(MidiStreamHandle stream) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    playback->Pause();
    return kMmNoError;
}

std::uint32_t MidiStreamEngine::Stop(MidiStreamHandle stream) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    playback->Stop();
    return kMmNoError;
}

std::uint32_t MidiStreamEngine::Close(MidiStreamHandle stream) {
    std::lock_guard lock(mutex_);
    StreamPlayback* playback = Find(stream);
    if (playback == nullptr) return kMmInvalidHandle;
    if (playback->HasQueued()) return kMidiStillPlaying;
    // The output no longer pulls the stream when Detach returns (MixInto
    // never takes the engine's lock, so holding it here is safe).
    output_.Detach(*playback);
    target_.Post(kMidiOutCloseMessage, 0);
    playback_.reset();
    target_ = {};
    return kMmNoError;
}

std::uint32_t MidiStreamEngine::GetErrorText(std::uint32_t code, char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return kMmInvalidParameter;
    const char* message = MidiErrorText(code);
    if (message == nullptr) {
        text[0] = '\0';
        return kMmBadErrorNumber;
    }
    // Cut to the buffer, always terminated.
    const std::size_t length = std::min<std::size_t>(std::strlen(message), size - 1);
    std::memcpy(text, message, length);
    text[length] = '\0';
    return kMmNoError;
}

}  // namespace doz::platform::posix::midi
