// CWndX with real windows of the native window manager: creation, the
// positioning operations, destruction and the final notification, and input
// forwarded to the parent window, with the calls recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/cp932.h"
#include "platform/posix/window/window_manager.h"
#include "support/raised_text.h"
#include "support/recording/recording_audio_platform.h"
#include "wnd/wnd_x.h"

namespace doz::wnd {
namespace {

using platform::WindowHandle;
using Calls = std::vector<std::string>;

// What the parent window received.
struct ParentMessage {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    friend bool operator==(const ParentMessage&, const ParentMessage&) = default;
};
std::vector<ParentMessage>* g_parentLog = nullptr;

std::intptr_t DOZ_PLATFORM_CALLBACK ParentProcedure(WindowHandle window, std::uint32_t message,
                                                    std::uintptr_t wParam, std::intptr_t lParam) {
    if (message >= platform::kMessageKeyDown && g_parentLog != nullptr) {
        g_parentLog->push_back({message, wParam, lParam});
    }
    return platform::DefaultWindowing().DefWindowProc(window, message, wParam, lParam);
}

// A window object placed inside a parent, at (x, y), size 50 x 30.
class ChildWindow : public CWndX {
public:
    ChildWindow(platform::Windowing& windowing, WindowHandle parent, bool* deleted)
        : CWndX(windowing), parent_(parent), deleted_(deleted) {}
    ~ChildWindow() override {
        if (deleted_ != nullptr) *deleted_ = true;
    }
    bool Create() override {
        return CreateNativeWindow(0, platform::kStyleChild | platform::kStyleVisible, 30, 40, 50, 30,
                                  parent_) != platform::kNoWindow;
    }
    bool Destroy() override {
        ++destroyCalls;
        return CWndX::Destroy();
    }
    static inline int destroyCalls = 0;

private:
    WindowHandle parent_;
    bool* deleted_;
};

class WithoutCreate : public CWndX {
public:
    using CWndX::CWndX;
};

class CWndXTest : public ::testing::Test {
protected:
    platform::RecordingAudioPlatform platform;
    std::vector<ParentMessage> parentLog;
    WindowHandle parent = platform::kNoWindow;

    void SetUp() override {
        g_parentLog = &parentLog;
        auto& system = platform::DefaultWindowing();
        system.RegisterClass("CWndXTestParent", 0, &ParentProcedure);
        parent = system.CreateWindowEx(0, "CWndXTestParent", "parent", platform::kStylePopup,
                                       100, 100, 400, 300, platform::kNoWindow, nullptr);
        ASSERT_NE(parent, platform::kNoWindow);
    }
    void TearDown() override {
        platform::DefaultWindowing().DestroyWindow(parent);
        g_parentLog = nullptr;
    }

    static platform::posix::Rect ScreenRect(WindowHandle window) {
        platform::posix::Rect rect;
        platform::posix::WindowManager::Instance().GetWindowRect(
            static_cast<platform::posix::WindowHandle>(window), rect);
        return rect;
    }
};

TEST_F(CWndXTest, TheBaseCreateIsAnError) {
    WithoutCreate window(platform.windowing);
    EXPECT_EQ(test::ErrorText([&] { window.Create(); }), CP932("CWndXのCreate()が呼ばれました"));
    EXPECT_EQ(window.Handle(), platform::kNoWindow);
}

TEST_F(CWndXTest, PositioningKeepsWhatItDoesNotChange) {
    ChildWindow* child = new ChildWindow(platform.windowing, parent, nullptr);
    ASSERT_TRUE(child->Create());
    platform.log.ClearCalls();
    // In the parent's client area, which starts at (100, 100) on the screen.
    EXPECT_TRUE(child->Resize(200, 100));
    EXPECT_EQ(ScreenRect(child->Handle()), (platform::posix::Rect{130, 140, 330, 240}));
    EXPECT_TRUE(child->Move(10, 20));
    EXPECT_EQ(ScreenRect(child->Handle()), (platform::posix::Rect{110, 120, 310, 220}));
    EXPECT_TRUE(child->SetBounds(10, 20, 210, 120));
    EXPECT_EQ(ScreenRect(child->Handle()), (platform::posix::Rect{110, 120, 310, 220}));
    EXPECT_TRUE(child->SetBounds(-5, 0, 5, 7));
    EXPECT_EQ(ScreenRect(child->Handle()), (platform::posix::Rect{95, 100, 105, 107}));
    EXPECT_EQ(platform.log.CallsOf("SetWindowPos"),
              (Calls{"SetWindowPos no-insert-after 0,0 200x100 flags=6",
                     "SetWindowPos no-insert-after 10,20 0x0 flags=5",
                     "SetWindowPos no-insert-after 10,20 200x100 flags=4",
                     "SetWindowPos no-insert-after -5,0 10x7 flags=4"}));
    child->DestroyWindow();  // deletes the object
}

TEST_F(CWndXTest, DestroyingRunsTheOverrideAndTheObjectGoesWithItsWindow) {
    bool deleted = false;
    ChildWindow* child = new ChildWindow(platform.windowing, parent, &deleted);
    ASSERT_TRUE(child->Create());
    const WindowHandle window = child->Handle();
    ChildWindow::destroyCalls = 0;
    EXPECT_TRUE(child->DestroyWindow());
    EXPECT_EQ(ChildWindow::destroyCalls, 1);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(platform::posix::WindowManager::Instance().IsWindow(
        static_cast<platform::posix::WindowHandle>(window)));

    // Destroying the parent takes the child and its object along.
    deleted = false;
    child = new ChildWindow(platform.windowing, parent, &deleted);
    ASSERT_TRUE(child->Create());
    platform::DefaultWindowing().DestroyWindow(parent);
    parent = platform::kNoWindow;
    EXPECT_TRUE(deleted);
}

TEST_F(CWndXTest, MouseInputReachesTheParentAtTheSameScreenPoint) {
    ChildWindow* child = new ChildWindow(platform.windowing, parent, nullptr);
    ASSERT_TRUE(child->Create());
    auto& system = platform::DefaultWindowing();
    const std::uint32_t messages[] = {platform::kMessageLButtonDown, platform::kMessageMouseMove,
                                      platform::kMessageLButtonUp, platform::kMessageRButtonDown,
                                      platform::kMessageRButtonUp};
    platform.log.ClearCalls();
    for (const std::uint32_t message : messages) {
        system.SendMessage(child->Handle(), message, 0x0009, (5 << 16) | 5);
    }
    // A point left of and above the child comes out negative, as 16-bit words.
    system.SendMessage(child->Handle(), platform::kMessageMouseMove, 0, (0xFFF6 << 16) | 0xFFFE);
    std::vector<ParentMessage> expected;
    for (const std::uint32_t message : messages) expected.push_back({message, 0x0009, (45 << 16) | 35});
    expected.push_back({platform::kMessageMouseMove, 0, std::intptr_t(std::int32_t((30u << 16) | 28u))});
    EXPECT_EQ(parentLog, expected);
    const Calls forwarded = platform.CallsStartingWith({"GetParent", "ClientToScreen", "ScreenToClient", "SendMessage"});
    ASSERT_GE(forwarded.size(), 4u);
    EXPECT_EQ(Calls(forwarded.begin(), forwarded.begin() + 4),
              (Calls{"GetParent", "ClientToScreen 5,5", "ScreenToClient 135,145",
                     "SendMessage 0x201 0x9 0x2D0023"}));
    child->DestroyWindow();
}

TEST_F(CWndXTest, KeysReachTheParentAsTheyCame) {
    ChildWindow* child = new ChildWindow(platform.windowing, parent, nullptr);
    ASSERT_TRUE(child->Create());
    platform::DefaultWindowing().SendMessage(child->Handle(), platform::kMessageKeyDown, 0x41,
                                             0x001E0001);
    EXPECT_EQ(parentLog, (std::vector<ParentMessage>{{platform::kMessageKeyDown, 0x41, 0x001E0001}}));
    child->DestroyWindow();
}

TEST_F(CWndXTest, AWindowWithoutAParentForwardsNothing) {
    // A top-level pop-up.
    class PopUp : public ChildWindow {
    public:
        using ChildWindow::ChildWindow;
        bool Create() override {
            return CreateNativeWindow(0, platform::kStylePopup, 0, 0, 10, 10, platform::kNoWindow) !=
                   platform::kNoWindow;
        }
    };
    PopUp* popUp = new PopUp(platform.windowing, platform::kNoWindow, nullptr);
    ASSERT_TRUE(popUp->Create());
    platform.log.ClearCalls();
    platform::DefaultWindowing().SendMessage(popUp->Handle(), platform::kMessageLButtonDown, 1, 0);
    platform::DefaultWindowing().SendMessage(popUp->Handle(), platform::kMessageKeyDown, 0x41, 1);
    EXPECT_TRUE(parentLog.empty());
    EXPECT_TRUE(platform.log.CallsOf("SendMessage").empty());
    popUp->DestroyWindow();
}

}  // namespace
}  // namespace doz::wnd
