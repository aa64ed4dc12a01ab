// The application object: the loading thread it records, its message pump
// and its idle processing.
#include <gtest/gtest.h>

#include <thread>

#include "support/recording/recording_audio_platform.h"
#include "wnd/application.h"

namespace doz::wnd {
namespace {

TEST(Application, RecordsTheThreadThatMadeIt) {
    platform::RecordingAudioPlatform platform;
    EXPECT_TRUE(platform.application.OnLoadingThread());
    bool elsewhere = true;
    std::thread other([&] { elsewhere = platform.application.OnLoadingThread(); });
    other.join();
    EXPECT_FALSE(elsewhere);
}

TEST(Application, PumpsOneMessageAtATimeAndReportsTheQuitMessage) {
    platform::RecordingAudioPlatform platform;
    auto& system = platform::DefaultWindowing();
    system.PostMessage(platform::kNoWindow, 0x8001, 1, 2);
    system.PostQuitMessage(7);
    platform.log.ClearCalls();
    EXPECT_EQ(platform.application.PumpMessage(), 1);
    EXPECT_EQ(platform.log.Calls(), (std::vector<std::string>{"GetMessage 0x8001", "TranslateMessage 0x8001",
                                                              "DispatchMessage 0x8001"}));
    EXPECT_EQ(platform.application.PumpMessage(), 0);
    // Idle processing: one round of work, then none.
    EXPECT_TRUE(platform.application.OnIdle(0));
    EXPECT_FALSE(platform.application.OnIdle(1));
}

}  // namespace
}  // namespace doz::wnd
