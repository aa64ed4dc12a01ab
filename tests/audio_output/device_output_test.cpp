// The system's sound device through SDL2, with SDL's dummy driver (which
// pulls at real-time pace and plays nowhere), and without any driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/posix/audio/device_output.h"
#include "support/audio/test_sources.h"

namespace doz::test {
namespace {

namespace audio = platform::posix::audio;

TEST(DeviceOutputTest, WithoutADriverTheOutputBehavesAsNone) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::DeviceOutput output;
    EXPECT_FALSE(output.HasDevice());
    EXPECT_FALSE(output.Attach(std::make_shared<ProbeSource>()));
    EXPECT_TRUE(output.Finish());
}

TEST(DeviceOutputTest, TheDevicePullsAttachedSourcesUntilDetached) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::DeviceOutput output(48000);
    ASSERT_TRUE(output.HasDevice());
    EXPECT_EQ(output.SampleRate(), 48000u);
    EXPECT_EQ(output.SoundFontPath(), "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    auto probe = std::make_shared<ProbeSource>();
    ASSERT_TRUE(output.Attach(probe));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe->pulls.load() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(probe->pulls.load(), 3);
    output.Detach(*probe);
    probe->detached.store(true);
    EXPECT_FALSE(probe->inside.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(probe->enteredAfterDetach.load());
    EXPECT_TRUE(output.Finish());
    EXPECT_FALSE(output.HasDevice());
}

}  // namespace
}  // namespace doz::test
