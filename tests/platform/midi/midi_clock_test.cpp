// The stream clock and the stream-buffer reader on their own.
#include <gtest/gtest.h>

#include "platform/posix/midi/stream_clock.h"
#include "platform/posix/midi/stream_event_reader.h"
#include "support/midi_stream_buffers.h"

namespace doz::test {
namespace {

using platform::posix::midi::ReadStreamEvent;
using platform::posix::midi::StreamClock;

TEST(MidiStreamClock, DefaultsAreNinetySixTicksPerQuarterNoteAtOneHundredTwentyBeats) {
    StreamClock clock(44100);
    // 500,000 us / 96 per tick: 229.6875 frames.
    EXPECT_EQ(clock.FrameOf(1), 230u);
    EXPECT_EQ(clock.FrameOf(96), 22050u);
}

TEST(MidiStreamClock, NoDriftOverAMillionTicksAndTempoChangesKeepTheTimeReached) {
    StreamClock clock(48000);
    clock.SetDivision(480, 0);
    clock.SetTempo(500001, 0);
    // 10^6 ticks of 500001 / 480 us: 1,041,668.75 ms in all.
    EXPECT_EQ(clock.FrameOf(1000000), 50000100u);
    clock.SetTempo(1000000, 7);  // 7 ticks in: 7 * 500001 / 480 us = 350.0007 frames
    EXPECT_EQ(clock.FrameOf(7), 350u);
    EXPECT_EQ(clock.FrameOf(7 + 480 * 1000), 48000000u + 350u);
}

TEST(MidiStreamClock, SmpteDivisionsIgnoreTheTempo) {
    struct Case {
        std::uint32_t division;
        std::uint64_t tick;
        std::uint64_t frame;
    };
    for (const Case& c : {Case{0xE728, 1, 44},          // 25 fps x 40: 1 ms
                          Case{0xE728, 1000, 44100},
                          Case{0xE801, 24, 44100},      // 24 fps x 1
                          Case{0xE250, 80 * 30, 44100},  // 30 fps x 80
                          // 29.97 fps x 80: 30000 frames take 1001 s.
                          Case{0xE350, 80ull * 30000, 44100ull * 1001}}) {
        StreamClock clock(44100);
        clock.SetDivision(c.division, 0);
        clock.SetTempo(123456, 0);
        EXPECT_EQ(clock.FrameOf(c.tick), c.frame) << std::hex << c.division;
    }
}

TEST(MidiStreamClock, TicksBeyondTheLastFrameStayAtTheLastFrame) {
    StreamClock clock(44100);
    clock.SetDivision(0xE801, 0);
    EXPECT_EQ(clock.FrameOf(UINT64_MAX), UINT64_MAX);
    EXPECT_EQ(clock.FrameOf(std::uint64_t(1) << 60), UINT64_MAX);
}

TEST(MidiStreamClock, HoldKeepsTicksFromStartingBeforeAFrame) {
    StreamClock clock(44100);
    clock.SetDivision(100, 0);
    clock.SetTempo(1000000, 0);
    clock.HoldUntil(5, 10000);
    EXPECT_EQ(clock.FrameOf(6), 10441u);
    clock.HoldUntil(6, 100);  // already later: no change
    EXPECT_EQ(clock.FrameOf(7), 10882u);
    clock.Rewind();
    EXPECT_EQ(clock.FrameOf(1), 441u);
}

TEST(MidiStreamReader, ReadsEveryKindAndItsNextOffset) {
    const auto bytes = StreamBufferBuilder()
                           .Short(5, 0x90, 60, 100, true)
                           .Long(7, 0x80, {0xF0, 1, 2, 0xF7, 9})
                           .Tempo(0, 0x0A0B0C)
                           .Bytes();
    auto event = ReadStreamEvent(bytes, 0);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->delta, 5u);
    EXPECT_EQ(event->type, 0u);
    EXPECT_TRUE(event->callback);
    EXPECT_EQ(event->value, 0x643C90u);
    EXPECT_EQ(event->next, 12u);
    event = ReadStreamEvent(bytes, 12);
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->IsLong());
    EXPECT_FALSE(event->callback);
    EXPECT_EQ(event->bytes.size(), 5u);
    EXPECT_EQ(event->bytes.data(), bytes.data() + 24);
    EXPECT_EQ(event->next, 32u);  // five bytes padded to eight
    event = ReadStreamEvent(bytes, 32);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, 1u);
    EXPECT_EQ(event->value, 0x0A0B0Cu);
    EXPECT_FALSE(ReadStreamEvent(bytes, 44));
    EXPECT_FALSE(ReadStreamEvent(bytes, 45));
    EXPECT_FALSE(ReadStreamEvent(std::span(bytes).first(43), 32));
    EXPECT_FALSE(ReadStreamEvent(std::span(bytes).first(28), 12));  // long bytes cut short
    EXPECT_FALSE(ReadStreamEvent(bytes, 0xFFFFFFFF));
}

}  // namespace
}  // namespace doz::test
