#include "audio/midi_player.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "audio/device_errors.h"
#include "frame/export_frame.h"
#include "platform/mm_result.h"

namespace doz::audio {

using platform::kMmNoError;

namespace {

constexpr std::uint32_t kMidiHeaderSize = 64;  // what the platform is told, as on Windows

}  // namespace

CMidiPlayer::CMidiPlayer(archive::ElementSource& source, std::uint32_t bufferLimit,
                         const MidiServices& services)
    : source_(source), bufferLimit_(bufferLimit), services_(services) {}

CMidiPlayer::~CMidiPlayer() {
    // The closing export stops the player first and keeps a player whose
    // stream could not be closed; what is left to do here raises nothing.
    try {
        Stop();
    } catch (...) {
    }
}

void CMidiPlayer::Load(const char* name) {
    std::lock_guard guard(lock_);
    Stop();
    name_ = name;
}

void CMidiPlayer::Play(std::uint32_t loop) {
    std::lock_guard guard(lock_);
    Stop();
    playRequested_ = 1;
    loop_ = loop;
    if (enabled_.load() != 0) StartStream();
}

void CMidiPlayer::Stop() {
    std::lock_guard guard(lock_);
    if (streamOpen_.load() != 0) StopStream();
    playRequested_ = 0;
}

void CMidiPlayer::Enable(std::uint32_t flag) {
    std::lock_guard guard(lock_);
    if (flag == enabled_.load()) return;
    enabled_.store(flag);
    if (playRequested_ == 0) return;
    if (flag != 0) {
        StartStream();
    } else {
        StopStream();
    }
}

void CMidiPlayer::StartStream() {
    // A stream left open by a stop that failed is ended before a new one
    // takes over its fields.
    if (streamOpen_.load() != 0) StopStream();
    ElementHold element(source_, source_.GetElement(archive::kMidiType, name_.c_str()));
    const MdsElement piece = ParseMdsElement(element.Bytes(), name_.c_str());
    const std::uint32_t count = std::min(bufferLimit_, piece.recordCount);
    // Nothing to queue (no record, or no buffer allowed): no notice would
    // ever come to end a stream, so none is opened and the piece has ended.
    if (count == 0) return;

    piece_ = piece;
    cursor_ = MdsRecordCursor(piece.records);
    remainingBuffers_ = piece.recordCount;
    deviceId_ = platform::kMidiMapper;
    stream_ = platform::kNoMidiStream;
    failed_ = 0;
    routineCloses_ = false;
    stopping_.store(0);
    streamOpen_.store(1);
    const std::uint32_t opened = services_.output.Open(stream_, deviceId_, &CMidiPlayer::Completion,
                                                       reinterpret_cast<std::uintptr_t>(this));
    if (IsNoMidiDevice(opened)) {
        streamOpen_.store(0);
        element.GiveBack();
        Enable(0);
        return;
    }
    if (opened != kMmNoError) {
        streamOpen_.store(0);
        element.GiveBack();
        RaiseMidiError(services_.output, name_.c_str(), "midiStreamOpen", opened);
    }
    element_ = std::move(element);
    // From here a failure hands back what was queued, closes the stream,
    // frees the buffers and gives the element back before it is reported.
    try {
        const std::uint32_t set = services_.output.SetProperty(
            stream_, platform::kMidiPropertyTimeDivision, piece_.timeFormat);
        if (set != kMmNoError) {
            RaiseMidiError(services_.output, name_.c_str(), "midiStreamProperty", set);
        }
        buffers_.reserve(count);
        ring_.assign(count, nullptr);
        ringHead_ = 0;
        ringCount_ = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto made = std::make_unique<StreamBuffer>();
            made->data = std::make_unique_for_overwrite<std::byte[]>(piece_.maxBufferSize);
            made->header.data = made->data.get();
            made->header.bufferLength = piece_.maxBufferSize;
            StreamBuffer& buffer = *buffers_.emplace_back(std::move(made));
            Fill(buffer);
            const std::uint32_t prepared =
                services_.output.PrepareHeader(stream_, &buffer.header, kMidiHeaderSize);
            if (prepared != kMmNoError) {
                RaiseMidiError(services_.output, name_.c_str(), "midiOutPrepareHeader", prepared);
            }
            buffer.prepared = true;
            outstanding_.fetch_add(1);
            Queue(stream_, buffer);
            --remainingBuffers_;
        }
    } catch (...) {
        AbandonStart();
        throw;
    }
    services_.output.Restart(stream_);
}

void CMidiPlayer::Fill(StreamBuffer& buffer) {
    const std::span<const std::byte> events = cursor_.Next();
    buffer.header.bytesRecorded = std::uint32_t(events.size());
    std::memcpy(buffer.data.get(), events.data(), events.size());
    buffer.header.flags = platform::kMidiHeaderIsStream;
}

void CMidiPlayer::Append(StreamBuffer& buffer) {
    ring_[(ringHead_ + ringCount_) % ring_.size()] = &buffer;
    ++ringCount_;
}

CMidiPlayer::StreamBuffer& CMidiPlayer::TakeOldest() {
    StreamBuffer& oldest = *ring_[ringHead_];
    ringHead_ = (ringHead_ + 1) % ring_.size();
    --ringCount_;
    return oldest;
}

void CMidiPlayer::Queue(platform::MidiStreamHandle stream, StreamBuffer& buffer) {
    Append(buffer);
    const std::uint32_t queued = services_.output.Out(stream, &buffer.header, kMidiHeaderSize);
    if (queued != kMmNoError) {
        --ringCount_;  // it was the newest entry
        outstanding_.fetch_sub(1);
        RaiseMidiError(services_.output, name_.c_str(), "midiStreamOut", queued);
    }
}

void CMidiPlayer::StopStream() {
    if (streamOpen_.load() == 0) return;
    {
        std::unique_lock end(endMutex_);
        if (routineCloses_) {
            // The piece is ending by itself: the routine closes the stream;
            // the stop only waits for that.
            end.unlock();
            while (streamOpen_.load() != 0) services_.threading.Sleep(1);
            return;
        }
        stopping_.store(1);
    }
    // A failed pause or stop leaves `stopping` set and the stream open; the
    // next stop tries again.
    const std::uint32_t paused = services_.output.Pause(stream_);
    if (paused != kMmNoError) RaiseMidiError(services_.output, name_.c_str(), "midiStreamPause", paused);
    const std::uint32_t stopped = services_.output.Stop(stream_);
    if (stopped != kMmNoError) RaiseMidiError(services_.output, name_.c_str(), "midiStreamStop", stopped);
    WaitForQueueEmpty();
    CloseStream();
}

void CMidiPlayer::WaitForQueueEmpty() {
    while (outstanding_.load() != 0) services_.threading.Sleep(1);
    // The routine that retired the last buffer may still be leaving the
    // section in which it counted it.
    std::lock_guard end(endMutex_);
}

void CMidiPlayer::CloseStream() {
    const std::uint32_t closed = services_.output.Close(std::exchange(stream_, platform::kNoMidiStream));
    buffers_.clear();
    ring_.clear();
    ringHead_ = 0;
    ringCount_ = 0;
    element_.GiveBack();
    stopping_.store(0);
    if (closed != kMmNoError) {
        streamOpen_.store(0);
        RaiseMidiError(services_.output, name_.c_str(), "midiStreamClose", closed);
    }
    streamOpen_.store(0);
}

void CMidiPlayer::AbandonStart() noexcept {
    bool handedBack = true;
    if (outstanding_.load() != 0) {
        {
            std::lock_guard end(endMutex_);
            stopping_.store(1);
        }
        services_.output.Pause(stream_);
        handedBack = services_.output.Stop(stream_) == kMmNoError;
        if (handedBack) WaitForQueueEmpty();
    }
    for (auto& buffer : buffers_) {
        if (buffer->prepared) {
            services_.output.UnprepareHeader(stream_, &buffer->header, kMidiHeaderSize);
        }
        // Buffers the device did not hand back may still be read by it: they
        // are left to it rather than freed under its feet.
        if (!handedBack) static_cast<void>(buffer.release());
    }
    try {
        CloseStream();
    } catch (...) {
        // The start's own failure is the one reported.
    }
}

void DOZ_PLATFORM_CALLBACK CMidiPlayer::Completion(platform::MidiStreamHandle stream,
                                                   std::uint32_t message, std::uintptr_t instance,
                                                   std::uintptr_t, std::uintptr_t) {
    if (message != platform::kMidiOutDoneMessage || instance == 0) return;
    reinterpret_cast<CMidiPlayer*>(instance)->OnBufferDone(stream);
}

void CMidiPlayer::StoreRoutineFailure() noexcept { frame::StoreCurrentExceptionText(); }

void CMidiPlayer::OnBufferDone(platform::MidiStreamHandle stream) noexcept {
    // Headers come back in queue order: the oldest entry is this notice's.
    if (ringCount_ == 0) return;
    StreamBuffer& buffer = TakeOldest();
    if (remainingBuffers_ == 0 && loop_ != 0 && failed_ == 0) {
        remainingBuffers_ = piece_.recordCount;
        cursor_ = MdsRecordCursor(piece_.records);
    }
    {
        // A refill and a stop exclude each other: a buffer is either queued
        // before the stop's midiStreamStop hands everything back, or not at all.
        std::lock_guard end(endMutex_);
        if (stopping_.load() == 0 && failed_ == 0 && remainingBuffers_ != 0) {
            try {
                Fill(buffer);
                Queue(stream, buffer);
                --remainingBuffers_;
                return;
            } catch (...) {
                // The buffer retires and so does every one still out: the
                // piece ends when the last comes back; the text stays as the
                // last error.
                StoreRoutineFailure();
                failed_ = 1;
                outstanding_.fetch_add(1);  // Queue uncounted it; it retires below
            }
        }
    }
    // The buffer retires.
    if (buffer.prepared) {
        const std::uint32_t unprepared =
            services_.output.UnprepareHeader(stream, &buffer.header, kMidiHeaderSize);
        buffer.prepared = false;
        if (unprepared != kMmNoError) {
            try {
                RaiseMidiError(services_.output, name_.c_str(), "midiOutUnprepareHeader", unprepared);
            } catch (...) {
                StoreRoutineFailure();
            }
        }
    }
    bool closeHere = false;
    {
        std::lock_guard end(endMutex_);
        closeHere = outstanding_.fetch_sub(1) == 1 && stopping_.load() == 0;
        if (closeHere) routineCloses_ = true;
    }
    if (!closeHere) return;
    // The piece ended by itself. A stop that comes now only waits for
    // streamOpen to clear, which is the routine's last write to the player.
    const std::uint32_t closed = services_.output.Close(std::exchange(stream_, platform::kNoMidiStream));
    if (closed != kMmNoError) {
        try {
            RaiseMidiError(services_.output, name_.c_str(), "midiStreamClose", closed);
        } catch (...) {
            StoreRoutineFailure();
        }
    }
    buffers_.clear();
    ring_.clear();
    ringHead_ = 0;
    ringCount_ = 0;
    element_.GiveBack();
    stopping_.store(0);
    streamOpen_.store(0);
}

}  // namespace doz::audio
