// An engine over a sound output pulled by hand and a recording synthesizer,
// with a completion routine that logs the notices.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mm_result.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "support/hand_pulled_sound_output.h"
#include "support/midi_notice_log.h"
#include "support/midi_stream_buffers.h"
#include "support/recording_synth.h"

namespace doz::test {

class MidiEngineTest : public ::testing::Test {
protected:
    // 100 ticks per quarter note at one second per quarter note: one tick
    // is 10 ms, 441 frames at 44,100 Hz.
    static constexpr std::uint32_t kDivision = 100;
    static constexpr std::uint32_t kTempo = 1000000;
    static constexpr std::uint64_t kFramesPerTick = 441;

    void OpenStream(bool setTime = true) {
        std::uint32_t device = platform::kMidiMapper;
        ASSERT_EQ(engine.Open(stream, device, &MidiNoticeLog::Routine, notices.Instance()),
                  platform::kMmNoError);
        if (!setTime) return;
        ASSERT_EQ(engine.SetProperty(stream, platform::kMidiPropertySet | platform::kMidiPropertyTimeDivision,
                                     kDivision),
                  platform::kMmNoError);
        ASSERT_EQ(engine.SetProperty(stream, platform::kMidiPropertySet | platform::kMidiPropertyTempo, kTempo),
                  platform::kMmNoError);
    }

    // Makes a header for `bytes`, prepares and queues it.
    platform::MidiHeader* Queue(std::vector<std::byte> bytes) {
        headers.push_back(std::make_unique<OwnedHeader>(std::move(bytes)));
        platform::MidiHeader* header = &headers.back()->header;
        EXPECT_EQ(engine.PrepareHeader(stream, header, 64), platform::kMmNoError);
        EXPECT_EQ(engine.Out(stream, header, 64), platform::kMmNoError);
        return header;
    }

    // The notices delivered so far, as (message, param1).
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> Delivered() {
        engine.DrainNotices();
        std::vector<std::pair<std::uint32_t, std::uintptr_t>> result;
        for (const MidiNotice& notice : notices.Notices()) result.emplace_back(notice.message, notice.param1);
        return result;
    }

    std::shared_ptr<SynthLog> synthLog = std::make_shared<SynthLog>();
    HandPulledSoundOutput output;
    MidiNoticeLog notices;
    std::vector<std::unique_ptr<OwnedHeader>> headers;
    // Last: the engine goes first, while the routine and the headers exist.
    platform::posix::midi::MidiStreamEngine engine{output, RecordingSynth::Factory(synthLog)};
    platform::MidiStreamHandle stream{};
};

inline std::uintptr_t Address(const platform::MidiHeader* header) {
    return reinterpret_cast<std::uintptr_t>(header);
}

}  // namespace doz::test
