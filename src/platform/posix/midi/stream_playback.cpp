#include "platform/posix/midi/stream_playback.h"

#include <algorithm>
#include <array>

#include "platform/mm_result.h"

namespace doz::platform::posix::midi {
namespace {

// Stream buffers stay under 64 KiB.
constexpr std::uint32_t kLargestBuffer = 0xFFFF;

// Data bytes after a status byte.
int DataBytesOf(std::uint8_t status) {
    if (status < 0xF0) return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (status == 0xF2) return 2;
    if (status == 0xF1 || status == 0xF3) return 1;
    return 0;
}

}  // namespace

void NoticeTarget::Post(std::uint32_t message, std::uintptr_t param1) const {
    if (thread != nullptr) thread->Post({callback, stream, message, instance, param1, 0});
}

StreamPlayback::StreamPlayback(MidiSynth& synth, audio::SoundOutput& output, NoticeTarget notices,
                               std::uint32_t sampleRate)
    : synth_(synth), output_(output), notices_(notices), clock_(sampleRate) {}

void StreamPlayback::MixInto(std::span<float> mix, std::uint32_t sampleRate) {
    // The output keeps the rate it was opened with, the one the clock and
    // the synthesizer were made for.
    (void)sampleRate;
    std::lock_guard lock(mutex_);
    const std::uint64_t frames = mix.size() / 2;
    std::uint64_t done = 0;
    for (;;) {
        if (running_) DispatchDue(pulledFrames_ + done);
        if (done == frames) break;
        std::uint64_t piece = frames - done;
        if (running_) {
            if (const auto event = NextEvent()) {
                // Later than now after DispatchDue.
                const std::uint64_t handOver = HandOverFrame(clock_.FrameOf(tick_ + event->delta));
                piece = std::min(piece, handOver - streamFrame_);
            }
        }
        synth_.Render(mix.subspan(done * 2, piece * 2));
        done += piece;
        if (running_) streamFrame_ += piece;
    }
    pulledFrames_ += frames;
}

std::uint64_t StreamPlayback::FramesReady(std::uint32_t sampleRate) {
    (void)sampleRate;
    std::lock_guard lock(mutex_);
    if (!running_ || queue_.empty()) return 0;
    // A copy of the clock walks the queued events as playing them would.
    StreamClock clock = clock_;
    std::uint64_t tick = tick_;
    if (starved_) clock.HoldUntil(tick, streamFrame_);
    std::uint64_t last = streamFrame_;
    for (const QueuedBuffer& buffer : queue_) {
        std::uint32_t cursor = buffer.cursor;
        while (const auto event = ReadStreamEvent(buffer.bytes, cursor)) {
            tick += event->delta;
            if (event->type == kTempoEvent) clock.SetTempo(event->value, tick);
            last = std::max(last, clock.FrameOf(tick));
            cursor = event->next;
        }
    }
    // Events due now are played by the next pull, which must not be empty.
    return std::max<std::uint64_t>(last - streamFrame_, 1);
}

void StreamPlayback::SetWakeup(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

std::optional<StreamEvent> StreamPlayback::NextEvent() {
    while (!queue_.empty()) {
        QueuedBuffer& buffer = queue_.front();
        if (auto event = ReadStreamEvent(buffer.bytes, buffer.cursor)) {
            if (starved_) {
                // Events of a buffer that came after the queue ran dry count
                // from its arrival, not from the last event played.
                clock_.HoldUntil(tick_, streamFrame_);
                starved_ = false;
            }
            return event;
        }
        // The end of the buffer, or a truncated event: the rest of it is not
        // played.
        RetireOldest();
    }
    starved_ = true;
    return std::nullopt;
}

std::uint64_t StreamPlayback::HandOverFrame(std::uint64_t due) const {
    // A synthesizer that renders in blocks starts a message at a block's
    // edge. The message goes over so that the edge nearest its frame is the
    // one: up to half a block early (then the pieces of the mix end at that
    // edge), otherwise at its frame, which the next edge follows.
    if (due <= streamFrame_) return due;
    const std::uint64_t block = synth_.BlockFrames();
    if (block <= 1) return due;
    const std::uint64_t distance = due - streamFrame_;
    const std::uint64_t intoBlock = (synth_.BlockPhase() + distance) % block;
    return intoBlock * 2 <= block && intoBlock <= distance ? due - intoBlock : due;
}

void StreamPlayback::DispatchDue(std::uint64_t mixFrame) {
    while (running_) {
        const auto event = NextEvent();
        if (!event) return;
        const std::uint64_t due = clock_.FrameOf(tick_ + event->delta);
        if (HandOverFrame(due) > streamFrame_) return;
        queue_.front().cursor = event->next;
        tick_ += event->delta;
        // The output hears of the message at its own frame.
        Play(*event, mixFrame + (due > streamFrame_ ? due - streamFrame_ : 0));
    }
}

void StreamPlayback::Play(const StreamEvent& event, std::uint64_t noteFrame) {
    switch (event.type) {
    case kShortMessageEvent: {
        const auto status = std::uint8_t(event.value);
        // No running status and no SysEx in a short message: a message
        // without a status byte, or F0/F7 alone, is dropped.
        if (status >= 0x80 && status != 0xF0 && status != 0xF7) {
            const std::array<std::uint8_t, 3> bytes{status, std::uint8_t(event.value >> 8),
                                                    std::uint8_t(event.value >> 16)};
            SendToSynth(std::span(bytes).first(1 + std::size_t(DataBytesOf(status))), noteFrame);
        }
        break;
    }
    case kTempoEvent:
        clock_.SetTempo(event.value, tick_);
        break;
    case kLongMessageEvent:
        if (!event.bytes.empty()) {
            const std::span<const std::uint8_t> bytes(
                reinterpret_cast<const std::uint8_t*>(event.bytes.data()), event.bytes.size());
            output_.NoteMidi(noteFrame, bytes);
            synth_.LongMessage(bytes);
        }
        break;
    default:
        // MEVT_NOP, MEVT_COMMENT, MEVT_VERSION and types this output does
        // not know only take their time.
        break;
    }
    if (event.callback) {
        QueuedBuffer& buffer = queue_.front();
        buffer.header->offset = event.offset;
        notices_.Post(kMidiOutPositionCallback, reinterpret_cast<std::uintptr_t>(buffer.header));
    }
}

void StreamPlayback::SendToSynth(std::span<const std::uint8_t> message, std::uint64_t mixFrame) {
    output_.NoteMidi(mixFrame, message);
    synth_.ShortMessage(message);
}

void StreamPlayback::RetireOldest() {
    MidiHeader* header = queue_.front().header;
    queue_.pop_front();
    header->flags = (header->flags & ~kMidiHeaderInQueue) | kMidiHeaderDone;
    notices_.Post(kMidiOutDoneMessage, reinterpret_cast<std::uintptr_t>(header));
}

void StreamPlayback::SilenceNotes(bool releaseSustain) {
    // Sustain first: notes under a held pedal would outlast "all notes off".
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        const auto status = std::uint8_t(0xB0 | channel);
        if (releaseSustain) {
            const std::array<std::uint8_t, 3> sustainOff{status, 0x40, 0x00};
            SendToSynth(sustainOff, pulledFrames_);
        }
        const std::array<std::uint8_t, 3> notesOff{status, 0x7B, 0x00};
        SendToSynth(notesOff, pulledFrames_);
    }
}

bool StreamPlayback::IsPrepared(const MidiHeader* header) const {
    return (header->flags & kMidiHeaderPrepared) != 0 || prepared_.contains(header);
}

std::uint32_t StreamPlayback::SetTimeDivision(std::uint32_t division) {
    std::lock_guard lock(mutex_);
    if (!StreamClock::IsValidDivision(division)) return kMmInvalidParameter;
    // Only the low 16 bits hold the division; the rest is not read.
    clock_.SetDivision(division & 0xFFFF, tick_);
    return kMmNoError;
}

std::uint32_t StreamPlayback::SetTempo(std::uint32_t tempo) {
    std::lock_guard lock(mutex_);
    clock_.SetTempo(tempo, tick_);
    return kMmNoError;
}

std::uint32_t StreamPlayback::Prepare(MidiHeader* header) {
    std::lock_guard lock(mutex_);
    if (header->data == nullptr || header->bufferLength > kLargestBuffer) return kMmInvalidParameter;
    header->flags |= kMidiHeaderPrepared;
    // Kept here too: a caller may reset the status word before it queues
    // the header again, and a prepared header stays prepared until
    // unprepared.
    prepared_.insert(header);
    return kMmNoError;
}

std::uint32_t StreamPlayback::Unprepare(MidiHeader* header) {
    std::lock_guard lock(mutex_);
    for (const QueuedBuffer& buffer : queue_) {
        if (buffer.header == header) return kMidiStillPlaying;
    }
    header->flags &= ~kMidiHeaderPrepared;
    prepared_.erase(header);
    return kMmNoError;
}

std::uint32_t StreamPlayback::Queue(MidiHeader* header) {
    std::lock_guard lock(mutex_);
    if (!IsPrepared(header)) return kMidiUnprepared;
    for (const QueuedBuffer& buffer : queue_) {
        if (buffer.header == header) return kMidiStillPlaying;
    }
    if (header->data == nullptr || header->bufferLength > kLargestBuffer ||
        header->bytesRecorded > header->bufferLength) {
        return kMmInvalidParameter;
    }
    header->flags = (header->flags & ~kMidiHeaderDone) | kMidiHeaderInQueue | kMidiHeaderPrepared;
    queue_.push_back({header, std::span<const std::byte>(header->data, header->bytesRecorded), 0});
    if (wake_) wake_();
    return kMmNoError;
}

void StreamPlayback::Restart() {
    std::lock_guard lock(mutex_);
    running_ = true;
    if (wake_) wake_();
}

void StreamPlayback::Pause() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    // A paused stream keeps its place; notes held at the pause would sound
    // on for as long as it stays paused.
    SilenceNotes(false);
}

void StreamPlayback::Stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
    while (!queue_.empty()) RetireOldest();
    SilenceNotes(true);
    tick_ = 0;
    streamFrame_ = 0;
    starved_ = true;
    clock_.Rewind();
}

bool StreamPlayback::HasQueued() {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

}  // namespace doz::platform::posix::midi
