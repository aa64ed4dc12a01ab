// The host's choice of the sound output, through the shared library. The
// choice is the process's: the cases run in this order in one process.
#include <gtest/gtest.h>

#include <filesystem>

#include "doz2orar.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;

TEST(SoundChoiceExportsTest, ChoicesAreCheckedReplacedAndClosedByFinish) {
    TempDir dir;
    const std::string wav = (dir.Path() / "out.wav").string();
    EXPECT_FALSE(doz_ChooseSoundOutput(7, nullptr, 0));
    EXPECT_FALSE(doz_ChooseSoundOutput(DOZ_SOUND_WAV_FILE, nullptr, 0));
    EXPECT_FALSE(doz_ChooseSoundOutput(DOZ_SOUND_WAV_FILE, wav.c_str(), 7999));
    EXPECT_FALSE(doz_ChooseSoundOutput(DOZ_SOUND_WAV_FILE, wav.c_str(), 192001));
    EXPECT_FALSE(doz_ChooseSoundOutput(DOZ_SOUND_WAV_FILE, dir.Native().c_str(), 0));  // a folder
    EXPECT_FALSE(doz_ChooseSoundFont(nullptr));
    EXPECT_FALSE(doz_ChooseSoundFont(""));

    ASSERT_TRUE(doz_ChooseSoundOutput(DOZ_SOUND_WAV_FILE, wav.c_str(), 22050));
    EXPECT_EQ(doz_GetRecordedSound(nullptr, 0), 0u);
    // Replaced before any sound: the first file is not left behind.
    ASSERT_TRUE(doz_ChooseSoundOutput(DOZ_SOUND_RECORDER, nullptr, 0));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_TRUE(doz_ChooseSoundFont("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
    EXPECT_EQ(doz_GetRecordedSound(nullptr, 0), 0u);

    EXPECT_TRUE(doz_FinishSoundOutput());
    // Finished: the output stays what it was, and no choice is taken any more.
    EXPECT_FALSE(doz_ChooseSoundOutput(DOZ_SOUND_NONE, nullptr, 0));
    EXPECT_FALSE(doz_ChooseSoundFont("/tmp/other.sf2"));
}

}  // namespace
}  // namespace doz::test
