// CWavePlayer over the recorded platform: the fixed call orders, the states,
// the messages, and the safe endings of starts and notices that fail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_player.h"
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

class WavePlayerTest : public ::testing::Test {
protected:
    platform::RecordingAudioPlatform platform;
    test::MemoryElements elements{&platform.log};

    std::unique_ptr<CWavePlayer> Open(std::uint32_t blockSize, std::uint32_t blockLimit) {
        auto player = std::make_unique<CWavePlayer>(elements, blockSize, blockLimit, platform.Wave());
        player->Create();
        return player;
    }

    // Dispatches every message waiting in this thread's queue.
    void Pump() {
        auto& windowing = platform::DefaultWindowing();
        platform::WindowMessage message;
        while (windowing.PeekMessage(message, platform::kPeekRemove)) {
            if (message.message == platform::kMessageQuit) continue;
            windowing.DispatchMessage(message);
        }
    }

    void CompleteAndPump() {
        ASSERT_TRUE(platform.wave.CompleteNext());
        Pump();
    }

    // The device calls with the element and event traffic around them.
    Calls Trace() {
        return platform.CallsStartingWith(
            {"GetElement", "FreeElement", "waveOut", "ResetEvent", "SetEvent"});
    }

    static std::vector<std::byte> Samples(std::size_t count) {
        std::vector<std::byte> samples;
        for (std::size_t i = 0; i < count; ++i) samples.push_back(test::SampleByte(i));
        return samples;
    }
};

TEST_F(WavePlayerTest, TheTraceOfTenThousandBytesInTwoBlocksOf4096) {
    elements.Put('w', "SE", test::Wave(10000));
    auto player = Open(4096, 2);
    platform.log.ClearCalls();

    player->Play("SE");
    EXPECT_EQ(Trace(), (Calls{"GetElement w:SE",
                              "waveOutOpen WAVE_MAPPER format=16 instance=0 CALLBACK_WINDOW",
                              "waveOutPause",
                              "waveOutPrepareHeader h0 4096 size=32", "waveOutWrite h0 4096",
                              "waveOutPrepareHeader h1 4096 size=32", "waveOutWrite h1 4096",
                              "ResetEvent", "waveOutRestart"}));
    EXPECT_TRUE(player->IsPlaying());

    platform.log.ClearCalls();
    CompleteAndPump();  // b0 comes back and takes the last 1808 bytes
    EXPECT_EQ(Trace(), (Calls{"waveOutUnprepareHeader h0", "waveOutPrepareHeader h0 1808 size=32",
                              "waveOutWrite h0 1808"}));
    platform.log.ClearCalls();
    CompleteAndPump();  // b1 retires
    EXPECT_EQ(Trace(), (Calls{"waveOutUnprepareHeader h1"}));
    EXPECT_TRUE(player->IsPlaying());
    platform.log.ClearCalls();
    CompleteAndPump();  // b0 retires: the sound ends
    EXPECT_EQ(Trace(), (Calls{"waveOutUnprepareHeader h0", "waveOutClose", "FreeElement w:SE",
                              "SetEvent"}));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(platform.wave.Played(), Samples(10000));
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(platform.wave.PreparedHeaders(), 0u);
}

TEST_F(WavePlayerTest, EverySampleIsPlayedOnceWhateverTheBlocks) {
    struct Case {
        std::uint32_t dataLength, blockSize, blockLimit;
        std::size_t writesAtStart;
    };
    const Case cases[] = {
        {10000, 4096, 2, 2}, {10000, 4096, 3, 3}, {10000, 4096, 8, 3}, {4096, 4096, 1, 1},
        {1, 4096, 4, 1},     {4097, 4096, 1, 1},  {65536, 100, 5, 5},  {3, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataLength) + "/" + std::to_string(c.blockSize) + "/" +
                     std::to_string(c.blockLimit));
        test::MemoryElements source(&platform.log);
        source.Put('w', "SE", test::Wave(c.dataLength));
        platform::FakeWaveOutput& wave = platform.wave;
        CWavePlayer player(source, c.blockSize, c.blockLimit, platform.Wave());
        player.Create();
        const std::size_t before = wave.Played().size();
        player.Play("SE");
        EXPECT_EQ(wave.Queued(), c.writesAtStart);
        while (wave.CompleteNext()) Pump();
        EXPECT_FALSE(player.IsPlaying());
        const auto played = wave.Played();
        EXPECT_EQ(std::vector<std::byte>(played.begin() + std::ptrdiff_t(before), played.end()),
                  Samples(c.dataLength));
        EXPECT_EQ(source.Outstanding(), 0u);
        EXPECT_FALSE(wave.IsOpen());
    }
}

TEST_F(WavePlayerTest, NothingToPlayEndsAtOnceWithoutADevice) {
    // No sample bytes, or no block allowed: nothing could ever signal the end.
    struct Case {
        std::uint32_t dataLength, blockLimit;
    };
    for (const Case c : {Case{0, 2}, Case{100, 0}}) {
        elements.Put('w', "SE", test::Wave(c.dataLength));
        auto player = Open(4096, c.blockLimit);
        platform.log.ClearCalls();
        player->Play("SE");
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(Trace(), (Calls{"GetElement w:SE", "FreeElement w:SE"}));
        player->Stop();
        player->Wait();
    }
}

TEST_F(WavePlayerTest, BlockSizeZeroIsRefused) {
    EXPECT_EQ(test::ErrorText([&] { Open(0, 2); }), "WaveOpen: block size is 0");
}

TEST_F(WavePlayerTest, TheWindowIsAHiddenPopUpOfTheLibrarysClass) {
    auto player = Open(4096, 2);
    EXPECT_NE(player->Handle(), platform::kNoWindow);
    EXPECT_EQ(platform.CallsStartingWith({"RegisterClass", "CreateWindowEx", "CreateEvent"}),
              (Calls{"CreateEvent manual signalled", "RegisterClass doz2orarWndX style=0x0",
                     "CreateWindowEx ex=0x0 doz2orarWndX title=\"\" style=0x80000000 0,0 0x0 no-parent"}));
    platform.log.ClearCalls();
    player.reset();
    EXPECT_EQ(platform.CallsStartingWith({"DestroyWindow", "CloseEvent"}),
              (Calls{"DestroyWindow", "CloseEvent"}));
}

TEST_F(WavePlayerTest, ElementsThatCannotBePlayedAreRefusedBeforeAnythingIsQueued) {
    test::WaveSpec pastEnd;
    pastEnd.dataLength = 5000;
    pastEnd.samplesPresent = 4999;
    elements.Put('w', "CUT", test::WaveFile(pastEnd));
    test::WaveSpec avi;
    avi.form = "AVI ";
    elements.Put('w', "AVI", test::WaveFile(avi));
    auto player = Open(4096, 2);
    EXPECT_EQ(test::ErrorText([&] { player->Play("CUT"); }),
              "CUT: data chunk runs past the end of the element");
    EXPECT_EQ(test::ErrorText([&] { player->Play("AVI"); }), "AVI: not a WAVE file");
    EXPECT_EQ(test::ErrorText([&] { player->Play("NONE"); }), "w:NONE: missing element");
    EXPECT_TRUE(platform.log.CallsOf("waveOutOpen").empty());
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(WavePlayerTest, WithoutADeviceThePlayerSwitchesItselfOff) {
    for (const std::uint32_t answer : {platform::kMmBadDeviceId, platform::kMmNoDriver}) {
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('w', "SE", test::Wave(100));
        fresh.wave.faults.FailAll("waveOutOpen", answer);
        CWavePlayer player(source, 4096, 2, fresh.Wave());
        player.Create();
        player.Play("SE");
        EXPECT_EQ(player.IsEnabled(), 0u);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(source.Outstanding(), 0u);
        player.Enable(1);
        EXPECT_FALSE(player.IsPlaying());
    }
}

TEST_F(WavePlayerTest, FailedCallsAreReportedWithThePlatformsTextOrTheirNumbers) {
    elements.Put('w', "SE", test::Wave(100));
    auto player = Open(4096, 2);
    platform.wave.faults.FailNth("waveOutOpen", 1, platform::kMmAllocated);
    EXPECT_EQ(test::ErrorText([&] { player->Play("SE"); }), "waveOutOpen: device error 4");
    platform.wave.faults.FailNth("waveOutOpen", 2, platform::kMmAllocated);
    platform.wave.errorTextResult = platform::kMmBadErrorNumber;
    EXPECT_EQ(test::ErrorText([&] { player->Play("SE"); }),
              CP932("waveOutOpen: エラー 4 (WaveOutError: エラー 9)"));
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(player->IsEnabled(), 1u);
}

TEST_F(WavePlayerTest, AFailedStartClosesTheDeviceFreesTheBlocksAndGivesTheElementBack) {
    for (const char* operation : {"waveOutWrite", "waveOutPrepareHeader"}) {
        SCOPED_TRACE(operation);
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('w', "SE", test::Wave(10000));
        fresh.wave.faults.FailNth(operation, 2, platform::kMmNoMemory);
        CWavePlayer player(source, 4096, 3, fresh.Wave());
        player.Create();
        EXPECT_EQ(test::ErrorText([&] { player.Play("SE"); }),
                  std::string(operation) + ": device error 7");
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(fresh.wave.IsOpen());
        EXPECT_EQ(fresh.wave.PreparedHeaders(), 0u);
        EXPECT_EQ(source.Outstanding(), 0u);
        // The notice of the block written before the failure comes to nothing.
        Pump();
        // And the player plays again.
        player.Play("SE");
        while (fresh.wave.CompleteNext()) Pump();
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(source.Outstanding(), 0u);
    }
}

TEST_F(WavePlayerTest, AFailureWhileANoticeIsHandledEndsTheSoundAndLeavesItsText) {
    struct Case {
        const char* operation;
        int nth;
    };
    // The refill's prepare and write, and the unprepare of a returning block.
    for (const Case c : {Case{"waveOutPrepareHeader", 3}, Case{"waveOutWrite", 3},
                         Case{"waveOutUnprepareHeader", 1}, Case{"waveOutClose", 1}}) {
        SCOPED_TRACE(c.operation);
        platform::RecordingAudioPlatform fresh;
        test::MemoryElements source(&fresh.log);
        source.Put('w', "SE", test::Wave(20000));
        fresh.wave.faults.FailNth(c.operation, c.nth, platform::kMmError);
        CWavePlayer player(source, 4096, 2, fresh.Wave());
        player.Create();
        frame::SetLastErrorText("");
        player.Play("SE");
        for (int i = 0; i < 10 && fresh.wave.CompleteNext(); ++i) Pump();
        while (fresh.wave.CompleteNext()) Pump();
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(frame::LastErrorText(), std::string(c.operation) + ": device error 1");
        EXPECT_EQ(source.Outstanding(), 0u);
        player.Stop();
        player.Wait();
    }
}

TEST_F(WavePlayerTest, StopHandsEveryBlockBackAndReturnsWhenTheSoundHasEnded) {
    elements.Put('w', "SE", test::Wave(10000));
    auto player = Open(4096, 2);
    player->Play("SE");
    platform.log.ClearCalls();
    player->Stop();
    EXPECT_EQ(Trace(), (Calls{"waveOutReset", "waveOutUnprepareHeader h0", "waveOutUnprepareHeader h1",
                              "waveOutClose", "FreeElement w:SE", "SetEvent"}));
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(WavePlayerTest, TheEnableFlagAndPlayDuringPlayback) {
    elements.Put('w', "A", test::Wave(10000));
    elements.Put('w', "B", test::Wave(300));
    auto player = Open(4096, 2);
    player->Play("A");
    player->Play("B");  // stops A first
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(platform.CallsStartingWith({"GetElement", "FreeElement"}),
              (Calls{"GetElement w:A", "FreeElement w:A", "GetElement w:B"}));
    player->Enable(0);  // stops B
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->IsEnabled(), 0u);
    platform.log.ClearCalls();
    player->Play("A");  // switched off: nothing
    player->Enable(1);  // switching on starts nothing
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(platform.CallsStartingWith({"GetElement", "waveOut"}).empty());
    player->Enable(1);
    EXPECT_EQ(player->IsEnabled(), 1u);
}

TEST_F(WavePlayerTest, WaitServesMessagesAndIdleTimeButSleepsUntilTheNextNotice) {
    elements.Put('w', "SE", test::Wave(40000));
    auto player = Open(4096, 2);
    player->Play("SE");
    platform.log.ClearCalls();
    // The device gives a block back now and then from a thread of its own.
    std::atomic<bool> done{false};
    std::thread device([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            platform.wave.CompleteNext();
        }
    });
    player->Wait();
    done.store(true);
    device.join();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(elements.Outstanding(), 0u);
    EXPECT_EQ(platform.wave.Played(), Samples(40000));
    const auto dispatched = platform.log.CallsOf("DispatchMessage");
    const auto waits = platform.log.CallsOf("MsgWaitForEvent");
    const auto emptyPeeks = platform.CallsStartingWith({"PeekMessage none"});
    EXPECT_GE(dispatched.size(), 10u);  // the ten notices at least
    EXPECT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "MsgWaitForEvent INFINITE 0x4FF");
    // Each look at an empty queue is followed by a wait, not by another look.
    EXPECT_LE(emptyPeeks.size(), waits.size() + 1);
    EXPECT_GT(platform.application.idleCalls, 0);
}

TEST_F(WavePlayerTest, WaitReturnsAtOnceWhenNothingPlays) {
    auto player = Open(4096, 2);
    platform.log.ClearCalls();
    player->Wait();
    EXPECT_TRUE(platform.CallsStartingWith({"PeekMessage", "MsgWaitForEvent"}).empty());
}

TEST_F(WavePlayerTest, AQuitMessageEndsTheWaitAndIsPostedAgain) {
    elements.Put('w', "SE", test::Wave(10000));
    auto player = Open(4096, 2);
    player->Play("SE");
    platform::DefaultWindowing().PostQuitMessage(3);
    platform.log.ClearCalls();
    player->Wait();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(platform.log.CallsOf("PostQuitMessage"), (Calls{"PostQuitMessage 0"}));
    platform::WindowMessage message;
    ASSERT_TRUE(platform::DefaultWindowing().PeekMessage(message, platform::kPeekRemove));
    EXPECT_EQ(message.message, platform::kMessageQuit);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(elements.Outstanding(), 0u);
}

TEST_F(WavePlayerTest, ClosingWhileASoundIsOutAbandonsItSafely) {
    elements.Put('w', "SE", test::Wave(10000));
    auto player = Open(4096, 2);
    player->Play("SE");
    platform.wave.CompleteNext();  // a notice still waits in the queue
    player.reset();
    Pump();
    EXPECT_FALSE(platform.wave.IsOpen());
    EXPECT_EQ(platform.wave.PreparedHeaders(), 0u);
    EXPECT_EQ(elements.Outstanding(), 0u);
}

TEST_F(WavePlayerTest, AWaitOnAnotherThreadBlocksUntilTheOwnerHasServedTheNotices) {
    elements.Put('w', "SE", test::Wave(5000));
    auto player = Open(4096, 2);
    player->Play("SE");
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        player->Wait();
        returned.store(true);
    });
    while (platform.wave.CompleteNext()) {
    }
    while (!returned.load()) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(platform.log.CallsOf("WaitForSingleObject").empty());
}

}  // namespace
}  // namespace doz::audio
