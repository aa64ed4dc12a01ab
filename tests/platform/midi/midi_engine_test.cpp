// The stream calls of the native MIDI engine: results, notices and their
// order, the states of a stream, and the frames at which events reach the
// synthesizer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/midi/midi_engine_fixture.h"

namespace doz::test {
namespace {

using platform::kMidiOutCloseMessage;
using platform::kMidiOutDoneMessage;
using platform::kMidiOutOpenMessage;
using platform::kMidiOutPositionCallback;
using Notice = std::pair<std::uint32_t, std::uintptr_t>;

std::vector<std::byte> OneNote(std::uint32_t delta, std::uint8_t key) {
    return StreamBufferBuilder().Short(delta, 0x90, key, 100).Bytes();
}

std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> bytes) { return bytes; }

TEST(MidiEngineDevice, WithoutDeviceOpenAnswersTheNoDeviceResultAndItsText) {
    HandPulledSoundOutput none(false);
    auto log = std::make_shared<SynthLog>();
    platform::posix::midi::MidiStreamEngine engine(none, RecordingSynth::Factory(log));
    platform::MidiStreamHandle stream{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(stream, device, nullptr, 0), 69u);
    EXPECT_EQ(stream, platform::kNoMidiStream);
    device = 0;
    EXPECT_EQ(engine.Open(stream, device, nullptr, 0), platform::kMmBadDeviceId);
    char text[256];
    ASSERT_EQ(engine.GetErrorText(69, text, sizeof text), platform::kMmNoError);
    EXPECT_STREQ(text,
                 "The current MIDI setup is damaged. Copy the original MIDIMAP.CFG file to the Windows "
                 "SYSTEM directory, and then try again.");
    EXPECT_EQ(none.AttachedCount(), 0u);
}

TEST(MidiEngineDevice, NoSynthesizerCountsAsNoDevice) {
    HandPulledSoundOutput output;
    platform::posix::midi::MidiStreamEngine engine(
        output, [](std::uint32_t, const std::string&) { return std::unique_ptr<platform::posix::midi::MidiSynth>(); });
    platform::MidiStreamHandle stream{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(stream, device, nullptr, 0), 69u);
}

TEST(MidiEngineErrorText, TextsAreCutToTheBufferAndUnknownCodesRefused) {
    HandPulledSoundOutput none(false);
    platform::posix::midi::MidiStreamEngine engine(none, RecordingSynth::Factory(std::make_shared<SynthLog>()));
    char text[256];
    ASSERT_EQ(engine.GetErrorText(2, text, sizeof text), platform::kMmNoError);
    EXPECT_STREQ(text, "A device ID has been used that is out of range for your system.");
    ASSERT_EQ(engine.GetErrorText(65, text, sizeof text), platform::kMmNoError);
    EXPECT_STREQ(text,
                 "Cannot perform this operation while media data is still playing. Reset the device, or "
                 "wait until the data is finished playing.");
    ASSERT_EQ(engine.GetErrorText(2, text, 5), platform::kMmNoError);
    EXPECT_STREQ(text, "A de");
    EXPECT_EQ(engine.GetErrorText(12, text, sizeof text), platform::kMmBadErrorNumber);
    EXPECT_EQ(engine.GetErrorText(70, text, sizeof text), platform::kMmBadErrorNumber);
    EXPECT_EQ(engine.GetErrorText(2, nullptr, 256), platform::kMmInvalidParameter);
    EXPECT_EQ(engine.GetErrorText(2, text, 0), platform::kMmInvalidParameter);
}

TEST(MidiEngineLifetime, AnEngineGoingAwayHandsBackTheQueueAndClosesTheStream) {
    HandPulledSoundOutput output;
    MidiNoticeLog notices;
    OwnedHeader h0(OneNote(100, 60));
    OwnedHeader h1(OneNote(100, 62));
    {
        platform::posix::midi::MidiStreamEngine engine(output, RecordingSynth::Factory(std::make_shared<SynthLog>()));
        platform::MidiStreamHandle stream{};
        std::uint32_t device = platform::kMidiMapper;
        ASSERT_EQ(engine.Open(stream, device, &MidiNoticeLog::Routine, notices.Instance()), platform::kMmNoError);
        for (OwnedHeader* header : {&h0, &h1}) {
            engine.PrepareHeader(stream, &header->header, 64);
            engine.Out(stream, &header->header, 64);
        }
        engine.Restart(stream);
        output.Pull(100);
    }
    std::vector<Notice> delivered;
    for (const MidiNotice& notice : notices.Notices()) delivered.emplace_back(notice.message, notice.param1);
    EXPECT_EQ(delivered, (std::vector<Notice>{{kMidiOutOpenMessage, 0},
                                              {kMidiOutDoneMessage, Address(&h0.header)},
                                              {kMidiOutDoneMessage, Address(&h1.header)},
                                              {kMidiOutCloseMessage, 0}}));
    EXPECT_EQ(output.AttachedCount(), 0u);
}

TEST_F(MidiEngineTest, OneStreamAtATimeAndHandlesOfClosedStreamsAreRefused) {
    OpenStream();
    platform::MidiStreamHandle second{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(second, device, nullptr, 0), platform::kMmAllocated);
    device = 3;
    EXPECT_EQ(engine.Open(second, device, nullptr, 0), platform::kMmBadDeviceId);
    const auto bogus = platform::MidiStreamHandle(std::uintptr_t(stream) + 100);
    EXPECT_EQ(engine.Restart(bogus), platform::kMmInvalidHandle);
    EXPECT_EQ(engine.Close(bogus), platform::kMmInvalidHandle);
    ASSERT_EQ(engine.Close(stream), platform::kMmNoError);
    EXPECT_EQ(output.AttachedCount(), 0u);
    EXPECT_EQ(engine.Restart(stream), platform::kMmInvalidHandle);
    EXPECT_EQ(engine.Stop(stream), platform::kMmInvalidHandle);
    EXPECT_EQ(engine.Close(stream), platform::kMmInvalidHandle);
    OwnedHeader header(OneNote(0, 60));
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMidiUnprepared);
    header.header.flags = platform::kMidiHeaderPrepared;
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMmInvalidHandle);
    const auto first = stream;
    OpenStream();
    EXPECT_NE(stream, first);
    EXPECT_EQ(engine.Close(stream), platform::kMmNoError);
}

TEST_F(MidiEngineTest, NoticesComeInQueueOrderOnTheEnginesOwnThread) {
    OpenStream();
    platform::MidiHeader* h0 = Queue(OneNote(0, 60));
    platform::MidiHeader* h1 = Queue(OneNote(1, 62));
    platform::MidiHeader* h2 = Queue(OneNote(1, 64));
    EXPECT_EQ(h1->flags & (platform::kMidiHeaderInQueue | platform::kMidiHeaderPrepared),
              platform::kMidiHeaderInQueue | platform::kMidiHeaderPrepared);
    ASSERT_EQ(engine.Restart(stream), platform::kMmNoError);
    output.Pull(3 * kFramesPerTick);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 3));
    EXPECT_EQ(engine.Close(stream), platform::kMmNoError);
    EXPECT_EQ(Delivered(), (std::vector<Notice>{{kMidiOutOpenMessage, 0},
                                                {kMidiOutDoneMessage, Address(h0)},
                                                {kMidiOutDoneMessage, Address(h1)},
                                                {kMidiOutDoneMessage, Address(h2)},
                                                {kMidiOutCloseMessage, 0}}));
    for (const platform::MidiHeader* header : {h0, h1, h2}) {
        EXPECT_EQ(header->flags & (platform::kMidiHeaderDone | platform::kMidiHeaderInQueue),
                  platform::kMidiHeaderDone);
    }
    const auto delivered = notices.Notices();
    for (const MidiNotice& notice : delivered) {
        EXPECT_NE(notice.thread, std::this_thread::get_id());
        EXPECT_EQ(notice.thread, delivered.front().thread);
    }
}

TEST_F(MidiEngineTest, OpenStartsPausedAndEventsFallOnTheirExactFrames) {
    OpenStream();
    Queue(StreamBufferBuilder().Short(0, 0x90, 60, 100).Short(3, 0x80, 60, 0).Short(1, 0xC1, 5).Bytes());
    output.Pull(1000);
    EXPECT_TRUE(synthLog->ShortMessages().empty());
    engine.Restart(stream);
    // Pulled in pieces that do not line up with the events.
    for (int i = 0; i < 10; ++i) output.Pull(333);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].frame, 1000u);
    EXPECT_EQ(messages[0].bytes, Bytes({0x90, 60, 100}));
    EXPECT_EQ(messages[1].frame, 1000 + 3 * kFramesPerTick);
    EXPECT_EQ(messages[1].bytes, Bytes({0x80, 60, 0}));
    EXPECT_EQ(messages[2].frame, 1000 + 4 * kFramesPerTick);
    EXPECT_EQ(messages[2].bytes, Bytes({0xC1, 5}));  // a programme change has one data byte
    // The output hears of the same messages at the same frames.
    const auto noted = output.Noted();
    ASSERT_EQ(noted.size(), 3u);
    for (std::size_t i = 0; i < noted.size(); ++i) {
        EXPECT_EQ(noted[i].frame, messages[i].frame);
        EXPECT_EQ(noted[i].message, messages[i].bytes);
    }
}

TEST_F(MidiEngineTest, PauseHoldsThePlaceAndSilencesHeldNotes) {
    OpenStream();
    Queue(StreamBufferBuilder().Short(0, 0x90, 60, 100).Short(10, 0x80, 60, 0).Bytes());
    engine.Restart(stream);
    output.Pull(1000);
    ASSERT_EQ(engine.Pause(stream), platform::kMmNoError);
    output.Pull(5000);
    ASSERT_EQ(engine.Restart(stream), platform::kMmNoError);
    output.Pull(5000);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 1u + 16 + 1);
    for (int channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(messages[1 + channel].frame, 1000u);
        EXPECT_EQ(messages[1 + channel].bytes, Bytes({std::uint8_t(0xB0 + channel), 0x7B, 0}));
    }
    // 4410 frames of stream time: 1000 before the pause, 3410 after it.
    EXPECT_EQ(messages.back().frame, 1000u + 5000 + 3410);
}

TEST_F(MidiEngineTest, StopHandsBackEveryHeaderInQueueOrderAndReleasesNotesAndSustain) {
    OpenStream();
    platform::MidiHeader* h0 = Queue(StreamBufferBuilder().Short(0, 0xB0, 0x40, 127).Short(0, 0x90, 60, 100)
                                         .Short(100, 0x80, 60, 0).Bytes());
    platform::MidiHeader* h1 = Queue(OneNote(100, 62));
    platform::MidiHeader* h2 = Queue(OneNote(100, 64));
    engine.Restart(stream);
    output.Pull(2000);
    EXPECT_EQ(engine.Close(stream), platform::kMidiStillPlaying);
    synthLog->Clear();
    ASSERT_EQ(engine.Stop(stream), platform::kMmNoError);
    EXPECT_EQ(Delivered(), (std::vector<Notice>{{kMidiOutOpenMessage, 0},
                                                {kMidiOutDoneMessage, Address(h0)},
                                                {kMidiOutDoneMessage, Address(h1)},
                                                {kMidiOutDoneMessage, Address(h2)}}));
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 32u);
    for (int channel = 0; channel < 16; ++channel) {
        const auto status = std::uint8_t(0xB0 + channel);
        EXPECT_EQ(messages[2 * channel].bytes, Bytes({status, 0x40, 0}));
        EXPECT_EQ(messages[2 * channel + 1].bytes, Bytes({status, 0x7B, 0}));
    }
    // Stopped: nothing more plays, and the stream closes.
    output.Pull(100000);
    EXPECT_EQ(synthLog->ShortMessages().size(), 32u);
    EXPECT_EQ(engine.Close(stream), platform::kMmNoError);
}

TEST_F(MidiEngineTest, StopRewindsTheStreamToItsStart) {
    OpenStream();
    Queue(OneNote(100, 60));
    engine.Restart(stream);
    output.Pull(20000);
    engine.Stop(stream);
    synthLog->Clear();
    Queue(OneNote(2, 62));
    engine.Restart(stream);
    output.Pull(1000);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The synthesizer has rendered 20000 + 1000 frames; the note falls
    // 2 ticks after the restart.
    EXPECT_EQ(messages[0].frame, 20000 + 2 * kFramesPerTick);
}

TEST_F(MidiEngineTest, CallbackEventsGivePositionNoticesBeforeTheBufferComesBack) {
    OpenStream();
    platform::MidiHeader* header =
        Queue(StreamBufferBuilder().Short(0, 0x90, 60, 100).Short(1, 0x80, 60, 0, true).Nop(1, true).Bytes());
    engine.Restart(stream);
    output.Pull(kFramesPerTick + 1);
    ASSERT_TRUE(notices.WaitFor(kMidiOutPositionCallback, 1));
    EXPECT_EQ(header->offset, 12u);
    output.Pull(kFramesPerTick);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 1));
    EXPECT_EQ(header->offset, 24u);
    EXPECT_EQ(Delivered(), (std::vector<Notice>{{kMidiOutOpenMessage, 0},
                                                {kMidiOutPositionCallback, Address(header)},
                                                {kMidiOutPositionCallback, Address(header)},
                                                {kMidiOutDoneMessage, Address(header)}}));
}

TEST_F(MidiEngineTest, LongEventsSysExToTheSynthesizerCommentsVersionsAndNopsOnlyTakeTime) {
    OpenStream();
    Queue(StreamBufferBuilder()
              .Long(0, 0x80, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
              .Long(10, 0x82, {'h', 'i'})
              .Long(10, 0x84, {1, 0, 0, 0, 2, 0, 0, 0})
              .Nop(10)
              .Short(10, 0x90, 60, 100)
              .Long(0, 0x80, {})
              .Bytes());
    engine.Restart(stream);
    output.Pull(50 * kFramesPerTick);
    const auto messages = synthLog->Messages();
    ASSERT_EQ(messages.size(), 3u);  // the reset of the open, the SysEx, the note
    EXPECT_EQ(messages[0].kind, SynthMessage::Kind::kReset);
    EXPECT_EQ(messages[1].kind, SynthMessage::Kind::kLong);
    EXPECT_EQ(messages[1].bytes, Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(messages[1].frame, 0u);
    EXPECT_EQ(messages[2].frame, 40 * kFramesPerTick);
    const auto noted = output.Noted();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].message, messages[1].bytes);
}

TEST_F(MidiEngineTest, TempoEventsAndTheTempoPropertyChangeTheTickLength) {
    OpenStream();
    // 250,000 us per quarter note: a tick is 2.5 ms, 110.25 frames.
    Queue(StreamBufferBuilder().Tempo(0, 250000).Short(4, 0x90, 60, 1).Short(1, 0x90, 61, 1).Bytes());
    engine.Restart(stream);
    output.Pull(1000);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].frame, 441u);
    EXPECT_EQ(messages[1].frame, 551u);  // 551.25
}

TEST_F(MidiEngineTest, TimeDivisionsOutsideTheFileFormatAreRefused) {
    OpenStream(false);
    const auto set = platform::kMidiPropertySet | platform::kMidiPropertyTimeDivision;
    for (const std::uint32_t division : {0x0000u, 0xE900u | 10, 0xE700u, 0x10000u}) {
        EXPECT_EQ(engine.SetProperty(stream, set, division), platform::kMmInvalidParameter) << division;
    }
    for (const std::uint32_t division : {1u, 0x7FFFu, 0xE728u, 0xE350u, 0xE201u, 0xE801u, 0x12340060u}) {
        EXPECT_EQ(engine.SetProperty(stream, set, division), platform::kMmNoError) << division;
    }
    EXPECT_EQ(engine.SetProperty(stream, platform::kMidiPropertySet | 4, 1), platform::kMmInvalidParameter);
    EXPECT_EQ(engine.SetProperty(platform::MidiStreamHandle(12345), set, 96), platform::kMmInvalidHandle);
}

TEST_F(MidiEngineTest, HeadersAreCheckedBeforeTheyAreQueued) {
    OpenStream();
    OwnedHeader header(OneNote(0, 60));
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMidiUnprepared);
    EXPECT_EQ(engine.PrepareHeader(stream, nullptr, 64), platform::kMmInvalidParameter);
    EXPECT_EQ(engine.PrepareHeader(stream, &header.header, 63), platform::kMmInvalidParameter);
    ASSERT_EQ(engine.PrepareHeader(stream, &header.header, 64), platform::kMmNoError);
    EXPECT_NE(header.header.flags & platform::kMidiHeaderPrepared, 0u);
    header.header.bytesRecorded = header.header.bufferLength + 4;
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMmInvalidParameter);
    header.header.bytesRecorded = 12;
    ASSERT_EQ(engine.Out(stream, &header.header, 64), platform::kMmNoError);
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMidiStillPlaying);
    EXPECT_EQ(engine.UnprepareHeader(stream, &header.header, 64), platform::kMidiStillPlaying);
    engine.Restart(stream);
    output.Pull(10);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 1));
    // A player sets the status word to MHDR_ISSTRM before it queues a
    // header again: the header stays prepared.
    header.header.flags = platform::kMidiHeaderIsStream;
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMmNoError);
    output.Pull(10);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 2));
    EXPECT_EQ(engine.UnprepareHeader(stream, &header.header, 64), platform::kMmNoError);
    EXPECT_EQ(header.header.flags & platform::kMidiHeaderPrepared, 0u);
    header.header.flags = platform::kMidiHeaderIsStream;
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMidiUnprepared);
    EXPECT_EQ(synthLog->ShortMessages().size(), 2u);
}

// Damaged buffers play up to the damage and come back; the next buffer
// carries on in time.
struct DamagedBuffer {
    const char* name;
    std::vector<std::byte> bytes;
    std::size_t notesBefore;  // notes of the damaged buffer that play
};

void PrintTo(const DamagedBuffer& buffer, std::ostream* out) { *out << buffer.name; }

class MidiEngineDamageTest : public MidiEngineTest, public ::testing::WithParamInterface<DamagedBuffer> {};

TEST_P(MidiEngineDamageTest, PlaysUpToTheDamageAndNeverReadsPastTheRecordedBytes) {
    OpenStream();
    const DamagedBuffer& damaged = GetParam();
    // The header's block is exactly the recorded bytes: a read past them is
    // one past the block, which ASan reports.
    auto* header = Queue(damaged.bytes);
    auto* next = Queue(OneNote(1, 70));
    engine.Restart(stream);
    output.Pull(100 * kFramesPerTick);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 2));
    EXPECT_EQ(Delivered(), (std::vector<Notice>{{kMidiOutOpenMessage, 0},
                                                {kMidiOutDoneMessage, Address(header)},
                                                {kMidiOutDoneMessage, Address(next)}}));
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), damaged.notesBefore + 1);
    EXPECT_EQ(messages.back().bytes[1], 70);
}

std::vector<std::byte> Append(std::vector<std::byte> bytes, std::initializer_list<std::uint8_t> tail) {
    for (const std::uint8_t byte : tail) bytes.push_back(std::byte(byte));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, MidiEngineDamageTest,
    ::testing::Values(
        DamagedBuffer{"Empty", {}, 0},
        DamagedBuffer{"ShorterThanOneEvent", Append({}, {1, 0, 0, 0, 0, 0, 0, 0}), 0},
        DamagedBuffer{"StrayBytesAfterANote", Append(OneNote(0, 60), {1, 2, 3, 4, 5}), 1},
        DamagedBuffer{"LongEventRunningPastTheEnd",
                      Append(StreamBufferBuilder().Short(0, 0x90, 60, 1).Word(0).Word(0).Word(0x80000064).Bytes(),
                             {0xF0, 1, 2, 3}),
                      1},
        DamagedBuffer{"LongEventOfTheLargestLength",
                      StreamBufferBuilder().Short(0, 0x90, 60, 1).Word(0).Word(0).Word(0x80FFFFFF).Bytes(), 1},
        DamagedBuffer{"LastLongEventWithoutItsPadding",
                      Append(StreamBufferBuilder().Short(0, 0x90, 60, 1).Word(0).Word(0).Word(0x80000003).Bytes(),
                             {0xF0, 1, 0xF7}),
                      1},
        DamagedBuffer{"ShortMessagesWithoutStatus",
                      StreamBufferBuilder().Short(0, 0x40, 60, 1).Short(0, 0xF0).Short(0, 0x90, 61, 1).Bytes(),
                      1},
        DamagedBuffer{"UnknownEventTypes",
                      StreamBufferBuilder().Word(0).Word(0).Word(0x3F000000).Long(0, 0xBF, {1, 2, 3, 4, 5})
                          .Short(0, 0x90, 61, 1).Bytes(),
                      1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiEngineTest, ABufferQueuedAfterTheQueueRanDryCountsFromItsArrival) {
    OpenStream();
    Queue(OneNote(0, 60));
    engine.Restart(stream);
    output.Pull(10000);
    ASSERT_TRUE(notices.WaitFor(kMidiOutDoneMessage, 1));
    Queue(OneNote(10, 62));
    output.Pull(10000);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].frame, 10000 + 10 * kFramesPerTick);
}

// A player's pattern on a real pulling thread: the routine refills each
// buffer that comes back until the records run out, and closes the stream
// when the last one retires.
TEST_F(MidiEngineTest, TheRoutineMayRefillAndCloseWhileAnotherThreadPulls) {
    constexpr int kRecords = 40;
    constexpr int kBuffers = 3;
    std::vector<std::vector<std::byte>> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(OneNote(1, std::uint8_t(i)));
    std::mutex refillMutex;  // only the notice thread uses it; TSan sees the hand-off
    int nextRecord = kBuffers;
    int retired = 0;
    notices.onNotice = [&](platform::MidiStreamHandle s, std::uint32_t message, std::uintptr_t param1) {
        if (message != kMidiOutDoneMessage) return;
        std::lock_guard lock(refillMutex);
        auto* header = reinterpret_cast<platform::MidiHeader*>(param1);
        if (nextRecord < kRecords) {
            std::memcpy(header->data, records[nextRecord].data(), records[nextRecord].size());
            ++nextRecord;
            header->flags = platform::kMidiHeaderIsStream;
            EXPECT_EQ(engine.Out(s, header, 64), platform::kMmNoError);
            return;
        }
        EXPECT_EQ(engine.UnprepareHeader(s, header, 64), platform::kMmNoError);
        if (++retired == kBuffers) {
            EXPECT_EQ(engine.Close(s), platform::kMmNoError);
        }
    };
    OpenStream();
    for (int i = 0; i < kBuffers; ++i) Queue(records[i]);
    std::atomic<bool> closed = false;
    std::thread puller([&] {
        while (!closed) {
            output.Pull(64);
            std::this_thread::yield();
        }
    });
    engine.Restart(stream);
    const bool done = notices.WaitFor(kMidiOutCloseMessage, 1, std::chrono::seconds(30));
    closed = true;
    puller.join();
    ASSERT_TRUE(done);
    const auto messages = synthLog->ShortMessages();
    ASSERT_EQ(messages.size(), std::size_t(kRecords));
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(messages[i].bytes[1], i);
    EXPECT_EQ(output.AttachedCount(), 0u);
}

}  // namespace
}  // namespace doz::test
