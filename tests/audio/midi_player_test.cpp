// CMidiPlayer over the recorded platform: the start, refill, loop and stop
// sequences, the state table, the messages, failures on either thread, and
// the threads under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/midi_player.h"
#include "frame/cp932.h"
#include "frame/last_error_text.h"
#include "platform/mm_result.h"
#include "support/audio_elements.h"
#include "support/memory_elements.h"
#include "support/raised_text.h"
#include "support/recording/recording_audio_platform.h"

namespace doz::audio {
namespace {

using Calls = std::vector<std::string>;

class MidiPlayerTest : public ::testing::Test {
protected:
    platform::RecordingAudioPlatform platform;
    test::MemoryElements elements{&platform.log};

    std::unique_ptr<CMidiPlayer> Open(std::uint32_t bufferLimit) {
        return std::make_unique<CMidiPlayer>(elements, bufferLimit, platform.Midi());
    }

    // The device hands back `count` buffers, one after the other.
    void Complete(int count) {
        platform.midi.Complete(count);
        platform.midi.WaitIdle();
    }

    Calls Trace() { return platform.CallsStartingWith({"GetElement", "FreeElement", "midi"}); }

    // The records the device received, as record numbers.
    std::vector<int> RecordsStreamed(std::size_t records) {
        std::vector<int> numbers;
        for (const auto& bytes : platform.midi.Streamed()) {
            int found = -1;
            for (std::size_t i = 0; i < records; ++i) {
                if (bytes == test::RecordEvents(i, bytes.size())) found = int(i);
            }
            numbers.push_back(found);
        }
        return numbers;
    }
};

TEST_F(MidiPlayerTest, FiveRecordsThroughThreeBuffers) {
    elements.Put('m', "BGM", test::Mds(5));
    auto player = Open(3);
    player->Load("BGM");
    platform.log.ClearCalls();
    player->Play(0);
    EXPECT_EQ(Trace(), (Calls{"GetElement m:BGM", "midiStreamOpen MIDI_MAPPER",
                              "midiStreamProperty 0x80000001 0x1E0",
                              "midiOutPrepareHeader h0 size=64", "midiStreamOut h0 12",
                              "midiOutPrepareHeader h1 size=64", "midiStreamOut h1 12",
                              "midiOutPrepareHeader h2 size=64", "midiStreamOut h2 12",
                              "midiStreamRestart"}));
    EXPECT_EQ(player->IsPlaying(), 1u);

    platform.log.ClearCalls();
    Complete(2);  // h0 takes record 3, h1 record 4
    EXPECT_EQ(Trace(), (Calls{"midiStreamOut h0 12", "midiStreamOut h1 12"}));
    platform.log.ClearCalls();
    Complete(2);  // h2 and h0 retire
    EXPECT_EQ(Trace(), (Calls{"midiOutUnprepareHeader h2", "midiOutUnprepareHeader h0"}));
    EXPECT_EQ(player->IsPlaying(), 1u);
    platform.log.ClearCalls();
    Complete(1);  // h1 retires and closes the stream
    EXPECT_EQ(Trace(), (Calls{"midiOutUnprepareHeader h1", "midiStreamClose", "FreeElement m:BGM"}));
    EXPECT_EQ(player->IsPlaying(), 0u);
    EXPECT_EQ(RecordsStreamed(5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(platform.midi.PreparedHeaders(), 0u);

    // Ended: a stop only forgets the request.
    platform.log.ClearCalls();
    player->Stop();
    EXPECT_TRUE(Trace().empty());
}

TEST_F(MidiPlayerTest, ALoopStartsOverAfterTheLastRecordUntilStopped) {
    elements.Put('m', "BGM", test::Mds(5));
    auto player = Open(3);
    player->Load("BGM");
    player->Play(1);
    Complete(4);  // records 3, 4, then 0 and 1 again
    EXPECT_EQ(RecordsStreamed(5), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(player->IsPlaying(), 1u);
    platform.log.ClearCalls();
    player->Stop();
    // Queued now, oldest first: h1 (record 4), h2 (record 0), h0 (record 1).
    EXPECT_EQ(Trace(), (Calls{"midiStreamPause", "midiStreamStop", "midiOutUnprepareHeader h1",
                              "midiOutUnprepareHeader h2", "midiOutUnprepareHeader h0",
                              "midiStreamClose", "FreeElement m:BGM"}));
    EXPECT_EQ(player->IsPlaying(), 0u);
    EXPECT_FALSE(platform.midi.IsOpen());
}

TEST_F(MidiPlayerTest, TheStateTable) {
    elements.Put('m', "A", test::Mds(2));
    elements.Put('m', "B", test::Mds(2));
    auto player = Open(4);
    const auto opens = [&] { return platform.log.CallsOf("midiStreamOpen").size(); };

    player->Load("A");
    player->Play(1);  // Idle -> Playing
    EXPECT_EQ(player->IsPlaying(), 1u);
    player->Enable(0);  // Playing -> Off, the request kept
    EXPECT_EQ(player->IsPlaying(), 0u);
    EXPECT_EQ(player->IsEnabled(), 0u);
    player->Enable(0);  // the value held: nothing
    EXPECT_EQ(opens(), 1u);
    player->Enable(1);  // Off with a request -> Playing, from record 0, still looping
    EXPECT_EQ(opens(), 2u);
    EXPECT_EQ(player->IsPlaying(), 1u);
    player->Load("B");  // stops and does not start
    EXPECT_EQ(player->IsPlaying(), 0u);
    player->Enable(0);
    player->Enable(1);  // Off without a request -> Idle
    EXPECT_EQ(opens(), 2u);

    player->Enable(0);
    player->Play(0);  // Off: the request and the flag are recorded
    EXPECT_EQ(opens(), 2u);
    player->Enable(1);
    EXPECT_EQ(opens(), 3u);
    Complete(2);  // ends by itself: Ended
    EXPECT_EQ(player->IsPlaying(), 0u);
    player->Enable(0);
    player->Enable(1);  // plays again from the start
    EXPECT_EQ(opens(), 4u);
    Complete(2);
    player->Stop();  // Ended -> Idle
    player->Enable(0);
    player->Enable(1);
    EXPECT_EQ(opens(), 4u);
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(platform.CallsStartingWith({"GetElement"}),
              (Calls{"GetElement m:A", "GetElement m:A", "GetElement m:B", "GetElement m:B"}));
}

TEST_F(MidiPlayerTest, PlayDuringPlaybackStartsAgainFromTheFirstRecord) {
    elements.Put('m', "BGM", test::Mds(5));
    auto player = Open(2);
    player->Load("BGM");
    player->Play(0);
    Complete(1);
    player->Play(1);
    EXPECT_EQ(RecordsStreamed(5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(player->IsPlaying(), 1u);
}

TEST_F(MidiPlayerTest, WithoutADeviceThePlayerSwitchesItselfOff) {
    for (const std::uint32_t answer :
         {platform::kMmBadDeviceId, platform::kMidiNoDevice, platform::kMmNoDriver,
          std::uint32_t(69) /* MIDIERR_INVALIDSETUP: Wine's mapper without a port */}) {
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('m', "BGM", test::Mds(3));
        fresh.midi.faults.FailNth("midiStreamOpen", 1, answer);
        CMidiPlayer player(source, 2, fresh.Midi());
        player.Load("BGM");
        player.Play(0);
        EXPECT_EQ(player.IsEnabled(), 0u);
        EXPECT_EQ(player.IsPlaying(), 0u);
        EXPECT_EQ(source.Outstanding(), 0u);
        player.Enable(1);  // the request was kept: a device now answers
        EXPECT_EQ(player.IsPlaying(), 1u);
    }
}

TEST_F(MidiPlayerTest, NothingToPlayOpensNoStreamAndNeverHangs) {
    struct Case {
        std::size_t records;
        std::uint32_t bufferLimit;
    };
    for (const Case c : {Case{0, 3}, Case{3, 0}}) {
        elements.Put('m', "BGM", test::Mds(c.records));
        auto player = Open(c.bufferLimit);
        player->Load("BGM");
        platform.log.ClearCalls();
        player->Play(1);
        EXPECT_EQ(player->IsPlaying(), 0u);
        EXPECT_EQ(Trace(), (Calls{"GetElement m:BGM", "FreeElement m:BGM"}));
        player->Stop();
        player->Enable(0);
        player->Enable(1);
    }
}

TEST_F(MidiPlayerTest, BadElementsAreRefusedBeforeAStreamIsOpened) {
    test::MdsSpec large;
    large.maxBufferSize = 16;
    large.recordSizes = {12, 17};
    elements.Put('m', "LARGE", test::MdsFile(large));
    test::MdsSpec cut;
    cut.recordSizes = {12};
    cut.storedCount = 2;
    elements.Put('m', "CUT", test::MdsFile(cut));
    elements.Put('m', "WAVE", test::Wave(10));
    auto player = Open(3);
    const auto play = [&](const char* name) {
        player->Load(name);
        return test::ErrorText([&] { player->Play(0); });
    };
    EXPECT_EQ(play("LARGE"), "LARGE: record is larger than the maximum buffer size");
    EXPECT_EQ(play("CUT"), "CUT: record runs past the end of the element");
    EXPECT_EQ(play("WAVE"), "WAVE: not a MDS file");
    EXPECT_EQ(play(""), "m:: missing element");  // Play before any Load asks for ""
    EXPECT_TRUE(platform.log.CallsOf("midiStreamOpen").empty());
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(player->IsPlaying(), 0u);
}

TEST_F(MidiPlayerTest, FailedCallsAreReportedWithThePieceAndThePlatformsTextOrNumbers) {
    elements.Put('m', "BGM", test::Mds(3));
    auto player = Open(2);
    player->Load("BGM");
    platform.midi.faults.FailNth("midiStreamOpen", 1, platform::kMmAllocated);
    EXPECT_EQ(test::ErrorText([&] { player->Play(0); }), "BGM: midiStreamOpen: device error 4");
    platform.midi.errorTextResult = platform::kMmBadErrorNumber;
    platform.midi.faults.FailNth("midiStreamOpen", 2, platform::kMmAllocated);
    EXPECT_EQ(test::ErrorText([&] { player->Play(0); }),
              CP932("BGM: midiStreamOpen: エラー 4 (MidiOutError: エラー 9)"));
    EXPECT_EQ(player->IsPlaying(), 0u);
    EXPECT_EQ(player->IsEnabled(), 1u);
    EXPECT_EQ(elements.Outstanding(), 0u);
}

TEST_F(MidiPlayerTest, AFailedStartHandsBackWhatWasQueuedAndClosesTheStream) {
    struct Case {
        const char* operation;
        int nth;
    };
    for (const Case c : {Case{"midiStreamProperty", 1}, Case{"midiOutPrepareHeader", 1},
                         Case{"midiOutPrepareHeader", 3}, Case{"midiStreamOut", 2}}) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.nth));
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('m', "BGM", test::Mds(5));
        fresh.midi.faults.FailNth(c.operation, c.nth, platform::kMmError);
        CMidiPlayer player(source, 3, fresh.Midi());
        player.Load("BGM");
        EXPECT_EQ(test::ErrorText([&] { player.Play(0); }),
                  std::string("BGM: ") + c.operation + ": device error 1");
        EXPECT_EQ(player.IsPlaying(), 0u);
        EXPECT_FALSE(fresh.midi.IsOpen());
        EXPECT_EQ(fresh.midi.PreparedHeaders(), 0u);
        EXPECT_EQ(source.Outstanding(), 0u);
        player.Play(0);  // and it plays again
        EXPECT_EQ(player.IsPlaying(), 1u);
        player.Stop();
        EXPECT_EQ(source.Outstanding(), 0u);
    }
}

TEST_F(MidiPlayerTest, AFailureInTheCompletionRoutineEndsThePieceAndLeavesItsText) {
    struct Case {
        const char* operation;
        int nth;
    };
    for (const Case c : {Case{"midiStreamOut", 4}, Case{"midiOutUnprepareHeader", 1},
                         Case{"midiStreamClose", 1}}) {
        SCOPED_TRACE(c.operation);
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('m', "BGM", test::Mds(6));
        fresh.midi.faults.FailNth(c.operation, c.nth, platform::kMmError);
        CMidiPlayer player(source, 3, fresh.Midi());
        player.Load("BGM");
        frame::SetLastErrorText("");
        player.Play(0);
        for (int i = 0; i < 8 && player.IsPlaying() != 0; ++i) {
            fresh.midi.Complete(1);
            fresh.midi.WaitIdle();
        }
        EXPECT_EQ(player.IsPlaying(), 0u);
        EXPECT_EQ(frame::LastErrorText(), std::string("BGM: ") + c.operation + ": device error 1");
        EXPECT_EQ(source.Outstanding(), 0u);
        player.Stop();
        player.Play(1);
        EXPECT_EQ(player.IsPlaying(), 1u);
        player.Stop();
    }
}

TEST_F(MidiPlayerTest, AStopRacingThePiecesOwnEndIsSafe) {
    elements.Put('m', "BGM", test::Mds(2));
    auto player = Open(2);
    player->Load("BGM");
    for (int round = 0; round < 200; ++round) {
        player->Play(0);
        platform.midi.Complete(2);  // the piece ends on the device's thread ...
        player->Stop();             // ... while the host stops it
        platform.midi.WaitIdle();
        ASSERT_EQ(player->IsPlaying(), 0u) << round;
        ASSERT_FALSE(platform.midi.IsOpen()) << round;
        ASSERT_EQ(elements.Outstanding(), 0u) << round;
    }
    // No call ever went to a stream that was already closed.
    const auto calls = Trace();
    bool open = false;
    for (const std::string& call : calls) {
        if (call == "midiStreamOpen MIDI_MAPPER") open = true;
        if (call == "midiStreamClose") {
            ASSERT_TRUE(open);
            open = false;
        }
        if (call == "midiStreamPause" || call == "midiStreamStop") {
            ASSERT_TRUE(open);
        }
    }
}

TEST_F(MidiPlayerTest, HostThreadsAndTheDeviceThreadTogether) {
    elements.Put('m', "BGM", test::Mds(7));
    auto player = Open(3);
    player->Load("BGM");
    std::atomic<bool> done{false};
    std::thread device([&] {
        while (!done.load()) {
            platform.midi.Complete(1);
            platform.midi.WaitIdle();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t) {
        hosts.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                switch ((i + t) % 5) {
                case 0: player->Play(std::uint32_t(i & 1)); break;
                case 1: player->Stop(); break;
                case 2: player->Enable(0); break;
                case 3: player->Enable(1); break;
                default: static_cast<void>(player->IsPlaying()); break;
                }
            }
        });
    }
    for (auto& host : hosts) host.join();
    player->Enable(1);
    player->Stop();
    done.store(true);
    device.join();
    EXPECT_EQ(player->IsPlaying(), 0u);
    EXPECT_FALSE(platform.midi.IsOpen());
    EXPECT_EQ(elements.Outstanding(), 0u);
}

}  // namespace
}  // namespace doz::audio
