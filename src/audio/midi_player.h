// CMidiPlayer: plays one music element (an MDS file of ready-made stream
// buffers) at a time through MIDI stream output, once or looping. The host's
// calls are serialised by a recursive lock; buffers coming back are refilled
// by the completion routine on the platform's thread, which never takes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/element_source.h"
#include "audio/audio_services.h"
#include "audio/element_hold.h"
#include "audio/mds_element.h"
#include "audio/recursive_lock.h"
#include "frame/mutex.h"
#include "platform/midi_stream_output.h"

namespace doz::audio {

class CMidiPlayer {
public:
    CMidiPlayer(archive::ElementSource& source, std::uint32_t bufferLimit,
                const MidiServices& services);
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;
    // Stops any stream first (see Stop for what may remain after a failure).
    virtual ~CMidiPlayer();

    // Stops, then remembers `name` as the piece to play.
    void Load(const char* name);
    // Stops, then plays the piece from its first record (when switched on).
    void Play(std::uint32_t loop);
    // Ends the stream, waiting until it is closed; the request to play ends.
    void Stop();
    void Enable(std::uint32_t flag);
    std::uint32_t IsPlaying() const { return streamOpen_.load(); }
    std::uint32_t IsEnabled() const { return enabled_.load(); }

private:
    struct StreamBuffer {
        platform::MidiHeader header;
        std::unique_ptr<std::byte[]> data;
        bool prepared = false;
    };

    void StartStream();
    void StopStream();
    // The completion routine and its work on one returned buffer.
    static void DOZ_PLATFORM_CALLBACK Completion(platform::MidiStreamHandle stream,
                                                 std::uint32_t message, std::uintptr_t instance,
                                                 std::uintptr_t param1, std::uintptr_t param2);
    void OnBufferDone(platform::MidiStreamHandle stream) noexcept;
    // Copies the next record into `buffer`.
    void Fill(StreamBuffer& buffer);
    void Append(StreamBuffer& buffer);
    StreamBuffer& TakeOldest();
    // Hands a filled, prepared buffer to the stream; raises on failure.
    void Queue(platform::MidiStreamHandle stream, StreamBuffer& buffer);
    // Closes the stream, frees the buffers and gives the element back;
    // streamOpen is cleared last. Raises a failed close after that.
    void CloseStream();
    // After a failed start: hands back what was queued, then CloseStream.
    void AbandonStart() noexcept;
    // Waits until every queued buffer has come back and retired.
    void WaitForQueueEmpty();
    // Stores a failure of the completion routine as the last-error text.
    static void StoreRoutineFailure() noexcept;

    archive::ElementSource& source_;
    const std::uint32_t bufferLimit_;
    MidiServices services_;
    std::atomic<std::uint32_t> enabled_{1};
    std::uint32_t playRequested_ = 0;
    std::atomic<std::uint32_t> streamOpen_{0};
    std::uint32_t loop_ = 0;
    std::atomic<std::uint32_t> stopping_{0};
    std::string name_;
    ElementHold element_;
    MdsElement piece_;
    MdsRecordCursor cursor_;            // dataCursor
    std::uint32_t remainingBuffers_ = 0;
    platform::MidiStreamHandle stream_ = platform::kNoMidiStream;
    std::uint32_t deviceId_ = platform::kMidiMapper;
    std::vector<std::unique_ptr<StreamBuffer>> buffers_;  // made by the start, freed at close
    // `queued`: the buffers handed to the stream, oldest first, as a ring
    // over as many slots as buffers were made (nothing is allocated while
    // the stream plays).
    std::vector<StreamBuffer*> ring_;
    std::size_t ringHead_ = 0;
    std::size_t ringCount_ = 0;
    // Buffers handed to the stream that have not retired yet.
    std::atomic<std::uint32_t> outstanding_{0};
    // The routine met a failure: every buffer that comes back retires.
    std::uint32_t failed_ = 0;
    // Decides between the stopper and the routine which one closes the
    // stream, and orders a refill against a stop. Never held across a call
    // that could wait for the routine.
    frame::Mutex endMutex_;
    bool routineCloses_ = false;
    RecursiveLock lock_;
};

}  // namespace doz::audio
