// What the windowing backend gets from Wine when there is no X display (the
// Windows 95 and NT runs of scripts/test-win32.sh have none): top-level
// windows, hidden ones included, cannot be made (the window procedure sees
// them made and taken down again), while the thread's own
// message queue works.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "message_window.h"
#include "platform/windowing.h"

namespace doz::platform {
namespace {

TEST(Win32WithoutDisplay, NoTopLevelWindowButTheQueueWorks) {
    if (test::HasDisplay()) GTEST_SKIP() << "an X display is present";
    Windowing& windowing = DefaultWindowing();
    SetLastError(1234);
    test::MessageWindow window("DozNoDisplayWindow");
    EXPECT_EQ(window.Handle(), kNoWindow);
    // Wine fails the creation without setting an error code of its own.
    EXPECT_EQ(windowing.LastError(), 0);
    // The procedure still sees the window being made and taken down again,
    // without WM_DESTROY.
    std::vector<std::uint32_t> messages;
    for (const auto& m : window.Received()) messages.push_back(m.message);
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{kMessageNcCreate, WM_NCCALCSIZE,
                                                    kMessageCreate, kMessageNcDestroy}));

    ASSERT_TRUE(windowing.PostMessage(kNoWindow, WM_USER, 1, 2));
    WindowMessage message;
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekRemove));
    EXPECT_EQ(message.message, static_cast<std::uint32_t>(WM_USER));
}

}  // namespace
}  // namespace doz::platform
