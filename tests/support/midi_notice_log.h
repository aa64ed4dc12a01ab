// A MIDI completion routine for tests: keeps every notice with the thread it
// arrived on, and lets the test wait for a number of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi_stream_output.h"

namespace doz::test {

struct MidiNotice {
    std::uint32_t message = 0;
    std::uintptr_t param1 = 0;
    std::thread::id thread;
};

class MidiNoticeLog {
public:
    // The routine to give to Open, with this log's address as the instance.
    static void DOZ_PLATFORM_CALLBACK Routine(platform::MidiStreamHandle stream, std::uint32_t message,
                                              std::uintptr_t instance, std::uintptr_t param1,
                                              std::uintptr_t param2);
    std::uintptr_t Instance() { return reinterpret_cast<std::uintptr_t>(this); }

    // Runs on the notice thread after a notice is logged (for example to
    // refill and requeue like a player); set before opening.
    std::function<void(platform::MidiStreamHandle, std::uint32_t, std::uintptr_t)> onNotice;

    std::vector<MidiNotice> Notices();
    // False when fewer than `count` notices of `message` arrived in time.
    bool WaitFor(std::uint32_t message, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MidiNotice> notices_;
};

}  // namespace doz::test
