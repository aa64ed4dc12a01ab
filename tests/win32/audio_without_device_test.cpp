// The Wave and Midi families of the DLL on a machine without a sound device
// (label window: Windows 95 mode on an X display, since a wave player needs
// its window, and no ALSA configuration, so Wine finds no wave device and no
// MIDI device). A missing device is no failure: the play calls succeed and
// the players switch themselves off. Only the public header reaches the
// library, as in a host.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "audio_game.h"
#include "doz2orar.h"
#include "message_window.h"
#include "support/audio_elements.h"

namespace doz::test {
namespace {

class WithoutSoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HasDisplay()) << kNeedsDisplay;
        ASSERT_NE(game_.Source(), nullptr) << ErrorText();
        // A text of our own, which no call below may replace.
        ASSERT_EQ(WaveOpen(game_.Source(), 0, 1), nullptr);
        ASSERT_EQ(ErrorText(), kEarlierText);
    }
    static constexpr char kEarlierText[] = "WaveOpen: block size is 0";
    AudioGame game_;
};

TEST_F(WithoutSoundDevice, WavePlaySucceedsAndSwitchesThePlayerOff) {
    if (GetEnvironmentVariableA("DOZ_WAVE_OUT", nullptr, 0) != 0 || waveOutGetNumDevs() != 0)
        GTEST_SKIP() << "this machine, or this run, has a wave device";
    game_.WriteSound("CHIME", WaveFileOf(PcmFormat{}, SoundData(4000)));
    HAWAVE player = WaveOpen(game_.Source(), 1024, 2);
    ASSERT_NE(player, nullptr) << ErrorText();
    EXPECT_EQ(WaveIsEnabled(player), 1);

    EXPECT_EQ(WavePlay(player, "CHIME"), 1) << ErrorText();
    EXPECT_EQ(WaveIsEnabled(player), 0);
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveWait(player), 1);
    EXPECT_EQ(WaveStop(player), 1);
    // Switched off, it plays nothing; switched on, it tries the device again.
    EXPECT_EQ(WavePlay(player, "CHIME"), 1);
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveEnable(player, 1), 1);
    EXPECT_EQ(WaveIsEnabled(player), 1);
    EXPECT_EQ(WavePlay(player, "CHIME"), 1) << ErrorText();
    EXPECT_EQ(WaveIsEnabled(player), 0);
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveClose(player), 1);
    EXPECT_EQ(ErrorText(), kEarlierText);
}

TEST_F(WithoutSoundDevice, MidiPlaySucceedsAndSwitchesThePlayerOff) {
    // Wine's MIDI mapper answers MIDIERR_INVALIDSETUP (69) here, not
    // MMSYSERR_BADDEVICEID: README.md beside this file.
    if (midiOutGetNumDevs() != 0) GTEST_SKIP() << "this machine has a MIDI device";
    game_.WriteMusic("THEME", Mds(3));
    HAMIDI music = MidiOpen(game_.Source(), 4);
    ASSERT_NE(music, nullptr) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(music), 1);
    EXPECT_EQ(MidiLoad(music, "THEME"), 1) << ErrorText();
    EXPECT_EQ(MidiPlay(music, 1), 1) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(music), 0);
    EXPECT_EQ(MidiIsPlaying(music), 0);
    // Switched off, a play opens nothing.
    EXPECT_EQ(MidiPlay(music, 0), 1) << ErrorText();
    EXPECT_EQ(MidiIsPlaying(music), 0);
    // After a stop no piece is asked for: switching on just switches on.
    EXPECT_EQ(MidiStop(music), 1) << ErrorText();
    EXPECT_EQ(MidiEnable(music, 1), 1) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(music), 1);
    EXPECT_EQ(MidiIsPlaying(music), 0);
    EXPECT_EQ(MidiClose(music), 1) << ErrorText();
    EXPECT_EQ(MidiClose(nullptr), 1);
    EXPECT_EQ(ErrorText(), kEarlierText);
}

// Disabled: Wine 8 crashes here. A failed midiStreamOpen of the mapper leaves
// its freed stream record in winmm's table of streams, and the next
// midiStreamOpen of the process reads it (README.md beside this file). So
// switching a player on again with its piece still asked for, or a second
// player's first play, crashes the process once that memory is reused.
TEST_F(WithoutSoundDevice, DISABLED_SwitchingOnAgainTriesTheDeviceAgainAndSwitchesOffAgain) {
    if (midiOutGetNumDevs() != 0) GTEST_SKIP() << "this machine has a MIDI device";
    game_.WriteMusic("THEME", Mds(3));
    HAMIDI music = MidiOpen(game_.Source(), 4);
    ASSERT_NE(music, nullptr) << ErrorText();
    EXPECT_EQ(MidiLoad(music, "THEME"), 1) << ErrorText();
    EXPECT_EQ(MidiPlay(music, 1), 1) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(music), 0);
    EXPECT_EQ(MidiEnable(music, 1), 1) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(music), 0);
    EXPECT_EQ(MidiIsPlaying(music), 0);
    HAMIDI second = MidiOpen(game_.Source(), 4);
    ASSERT_NE(second, nullptr) << ErrorText();
    EXPECT_EQ(MidiLoad(second, "THEME"), 1) << ErrorText();
    EXPECT_EQ(MidiPlay(second, 0), 1) << ErrorText();
    EXPECT_EQ(MidiIsEnabled(second), 0);
    EXPECT_EQ(MidiClose(second), 1) << ErrorText();
    EXPECT_EQ(MidiClose(music), 1) << ErrorText();
}

}  // namespace
}  // namespace doz::test
