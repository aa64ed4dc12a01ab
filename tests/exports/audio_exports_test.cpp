// The Midi and Wave functions as a host calls them from the shared library,
// over a startup-file source and the build's own outputs.
#include <gtest/gtest.h>

#include <string>

#include "doz2orar.h"
#include "frame/cp932.h"
#include "support/audio_elements.h"
#include "support/temp_dir.h"

namespace {

using doz::test::TempDir;

std::string ErrorText() {
    char buffer[1024];
    const int length = Vuv2GetErrorText(buffer, sizeof buffer);
    return std::string(buffer, std::size_t(length));
}

class AudioExports : public ::testing::Test {
protected:
    TempDir dir;
    HVUV2 source = nullptr;

    void SetUp() override {
        dir.Write("WAV/SE01.wav", doz::test::Wave(1000));
        doz::test::WaveSpec avi;
        avi.form = "AVI ";
        dir.Write("WAV/MOVIE.wav", doz::test::WaveFile(avi));
        dir.Write("MDS/BGM1.mds", doz::test::Mds(4));
        const std::string startup =
            dir.WriteText("GAME.INI", "[Path]\r\nScenario=" + dir.Native("WAV") + "\r\nWave=" +
                                          dir.Native("WAV") + "\r\nMidi=" + dir.Native("MDS") + "\r\n");
        source = Vuv2Open(startup.c_str());
        ASSERT_NE(source, nullptr) << ErrorText();
    }
    void TearDown() override { Vuv2Close(source); }
};

TEST_F(AudioExports, NullAndClosedHandlesAreRefusedWithTheFunctionsName) {
    EXPECT_EQ(MidiClose(nullptr), 1);
    EXPECT_EQ(WaveClose(nullptr), 1);
    EXPECT_EQ(MidiOpen(nullptr, 2), nullptr);
    EXPECT_EQ(ErrorText(), CP932("MidiOpen: ハンドルが NULL です"));
    EXPECT_EQ(WaveOpen(nullptr, 4096, 2), nullptr);
    EXPECT_EQ(ErrorText(), CP932("WaveOpen: ハンドルが NULL です"));

    EXPECT_EQ(MidiPlay(nullptr, 0), 0);
    EXPECT_EQ(ErrorText(), CP932("MidiPlay: ハンドルが NULL です"));
    EXPECT_EQ(WaveWait(nullptr), 0);
    EXPECT_EQ(ErrorText(), CP932("WaveWait: ハンドルが NULL です"));

    HAMIDI midi = MidiOpen(source, 2);
    HAWAVE wave = WaveOpen(source, 4096, 2);
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(MidiLoad(midi, nullptr), 0);
    EXPECT_EQ(ErrorText(), CP932("MidiLoad: 引数が NULL です"));
    EXPECT_EQ(WavePlay(wave, nullptr), 0);
    EXPECT_EQ(ErrorText(), CP932("WavePlay: 引数が NULL です"));
    EXPECT_EQ(MidiClose(midi), 1);
    EXPECT_EQ(WaveClose(wave), 1);

    // Closed handles.
    struct Case {
        int result;
        const char* text;
    };
    const Case cases[] = {
        {MidiClose(midi), "MidiClose: 不正なハンドルです"},
        {MidiLoad(midi, "BGM1"), "MidiLoad: 不正なハンドルです"},
        {MidiPlay(midi, 1), "MidiPlay: 不正なハンドルです"},
        {MidiStop(midi), "MidiStop: 不正なハンドルです"},
        {MidiEnable(midi, 0), "MidiEnable: 不正なハンドルです"},
        {MidiIsPlaying(midi), "MidiIsPlaying: 不正なハンドルです"},
        {MidiIsEnabled(midi), "MidiIsEnabled: 不正なハンドルです"},
        {WaveClose(wave), "WaveClose: 不正なハンドルです"},
        {WavePlay(wave, "SE01"), "WavePlay: 不正なハンドルです"},
        {WaveStop(wave), "WaveStop: 不正なハンドルです"},
        {WaveWait(wave), "WaveWait: 不正なハンドルです"},
        {WaveEnable(wave, 0), "WaveEnable: 不正なハンドルです"},
        {WaveIsPlaying(wave), "WaveIsPlaying: 不正なハンドルです"},
        {WaveIsEnabled(wave), "WaveIsEnabled: 不正なハンドルです"},
    };
    // Each call is made above, in order; the last text is the last case's.
    for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.text;
    EXPECT_EQ(ErrorText(), CP932("WaveIsEnabled: 不正なハンドルです"));
}

// Whatever the machine has: a player either plays or, without a device,
// switches itself off; stopping and closing work either way.
TEST_F(AudioExports, PlayStopAndCloseWithOrWithoutADevice) {
    HAMIDI midi = MidiOpen(source, 2);
    HAWAVE wave = WaveOpen(source, 4096, 2);
    EXPECT_EQ(MidiIsEnabled(midi), 1);
    EXPECT_EQ(WaveIsEnabled(wave), 1);
    EXPECT_EQ(MidiLoad(midi, "BGM1"), 1);
    EXPECT_EQ(MidiPlay(midi, 1), 1);
    EXPECT_EQ(WavePlay(wave, "SE01"), 1);
    if (MidiIsEnabled(midi) == 0) {
        EXPECT_EQ(MidiIsPlaying(midi), 0);
    }
    if (WaveIsEnabled(wave) == 0) {
        EXPECT_EQ(WaveIsPlaying(wave), 0);
    }
    EXPECT_EQ(WaveStop(wave), 1);
    EXPECT_EQ(WaveIsPlaying(wave), 0);
    EXPECT_EQ(WaveWait(wave), 1);
    EXPECT_EQ(MidiStop(midi), 1);
    EXPECT_EQ(MidiIsPlaying(midi), 0);
    EXPECT_EQ(MidiEnable(midi, 1), 1);
    EXPECT_EQ(MidiIsEnabled(midi), 1);
    EXPECT_EQ(MidiClose(midi), 1);
    EXPECT_EQ(WaveClose(wave), 1);
}

TEST_F(AudioExports, FailuresLeaveTheirTextAcrossLaterSuccesses) {
    HAMIDI midi = MidiOpen(source, 2);
    HAWAVE wave = WaveOpen(source, 4096, 2);
    EXPECT_EQ(WavePlay(wave, "MOVIE"), 0);
    EXPECT_EQ(ErrorText(), "MOVIE: not a WAVE file");
    EXPECT_EQ(WaveIsPlaying(wave), 0);
    EXPECT_EQ(MidiEnable(midi, 0), 1);
    EXPECT_EQ(ErrorText(), "MOVIE: not a WAVE file");
    EXPECT_EQ(MidiEnable(midi, 1), 1);
    // Play before any Load asks the source for "" as a music element.
    EXPECT_EQ(MidiPlay(midi, 0), 0);
    EXPECT_NE(ErrorText(), "MOVIE: not a WAVE file");
    EXPECT_EQ(WaveOpen(source, 0, 2), nullptr);
    EXPECT_EQ(ErrorText(), "WaveOpen: block size is 0");
    EXPECT_EQ(MidiClose(midi), 1);
    EXPECT_EQ(WaveClose(wave), 1);
}

}  // namespace
