// One open MIDI stream as a source of sound: its queue of stream buffers,
// its clock and its synthesizer. The output pulls it; every pull advances
// the stream's clock by the frames pulled (while it runs) and hands the
// synthesizer each event that falls due, at its exact frame: the
// synthesizer renders in pieces split at the events' frames.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <span>

#include "platform/midi_stream_output.h"
#include "platform/posix/audio/paced_source.h"
#include "platform/posix/audio/pcm_source.h"
#include "platform/posix/audio/sound_output.h"
#include "platform/posix/midi/midi_synth.h"
#include "platform/posix/midi/notice_thread.h"
#include "platform/posix/midi/stream_clock.h"
#include "platform/posix/midi/stream_event_reader.h"

namespace doz::platform::posix::midi {

// Where the notices of a stream go.
struct NoticeTarget {
    NoticeThread* thread = nullptr;
    MidiStreamCallback callback = nullptr;
    MidiStreamHandle stream = kNoMidiStream;
    std::uintptr_t instance = 0;

    void Post(std::uint32_t message, std::uintptr_t param1) const;
};

class StreamPlayback final : public audio::PcmSource, public audio::PacedSource {
public:
    StreamPlayback(MidiSynth& synth, audio::SoundOutput& output, NoticeTarget notices,
                   std::uint32_t sampleRate);

    void MixInto(std::span<float> mix, std::uint32_t sampleRate) override;
    // An output that renders faster than real time runs no further than the
    // last event queued: past it the stream waits for the player's next
    // buffer, which a real-time device would have had in time.
    std::uint64_t FramesReady(std::uint32_t sampleRate) override;
    void SetWakeup(std::function<void()> wake) override;

    // The calls of the stream, with their MMRESULT.
    std::uint32_t SetTimeDivision(std::uint32_t division);
    std::uint32_t SetTempo(std::uint32_t tempo);
    std::uint32_t Prepare(MidiHeader* header);
    std::uint32_t Unprepare(MidiHeader* header);
    std::uint32_t Queue(MidiHeader* header);
    void Restart();
    void Pause();
    void Stop();
    bool HasQueued();

private:
    struct QueuedBuffer {
        MidiHeader* header = nullptr;
        // The recorded bytes as they were when queued: a later change of the
        // header's count cannot make the engine read past them.
        std::span<const std::byte> bytes;
        std::uint32_t cursor = 0;
    };

    // Plays every event due at streamFrame_; the frame of the mix at which
    // they take effect is `mixFrame`.
    void DispatchDue(std::uint64_t mixFrame);
    // The next event of the oldest buffer, retiring buffers that hold no
    // more; nothing when the queue is empty.
    std::optional<StreamEvent> NextEvent();
    // The stream frame at which `event`, due at stream frame `due`, goes
    // to the synthesizer.
    std::uint64_t HandOverFrame(std::uint64_t due) const;
    void Play(const StreamEvent& event, std::uint64_t noteFrame);
    void RetireOldest();
    void SendToSynth(std::span<const std::uint8_t> message, std::uint64_t mixFrame);
    void SilenceNotes(bool releaseSustain);
    bool IsPrepared(const MidiHeader* header) const;

    std::mutex mutex_;
    std::function<void()> wake_;
    MidiSynth& synth_;
    audio::SoundOutput& output_;
    NoticeTarget notices_;
    StreamClock clock_;
    std::deque<QueuedBuffer> queue_;
    std::set<const MidiHeader*> prepared_;
    bool running_ = false;
    // The queue ran empty: the next event counts from when it arrives.
    bool starved_ = true;
    std::uint64_t tick_ = 0;         // of the last event played
    std::uint64_t streamFrame_ = 0;  // frames pulled while running, since open or stop
    // Every frame pulled since the stream opened: the frame numbers given to
    // SoundOutput::NoteMidi.
    std::uint64_t pulledFrames_ = 0;
};

}  // namespace doz::platform::posix::midi
