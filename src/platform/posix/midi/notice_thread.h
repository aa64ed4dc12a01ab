// The thread that delivers a MIDI stream's notices (MOM_OPEN, MOM_DONE,
// MOM_POSITIONCB, MOM_CLOSE) to the stream's completion routine, one after
// the other in the order they were posted. The routine runs with no lock
// of the engine held, so it may call the engine again (refill, close).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/midi_stream_output.h"

namespace doz::platform::posix::midi {

struct StreamNotice {
    MidiStreamCallback callback = nullptr;
    MidiStreamHandle stream = kNoMidiStream;
    std::uint32_t message = 0;
    std::uintptr_t instance = 0;
    std::uintptr_t param1 = 0;
    std::uintptr_t param2 = 0;
};

class NoticeThread {
public:
    NoticeThread();
    // Delivers what is still queued, then ends the thread.
    ~NoticeThread();
    NoticeThread(const NoticeThread&) = delete;
    NoticeThread& operator=(const NoticeThread&) = delete;

    void Post(const StreamNotice& notice);
    // Returns when every notice posted before the call has been delivered
    // (at once on the notice thread itself).
    void Drain();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<StreamNotice> notices_;
    std::uint64_t posted_ = 0;
    std::uint64_t delivered_ = 0;
    bool quitting_ = false;
    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace doz::platform::posix::midi
