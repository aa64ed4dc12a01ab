// The Win32 windowing backend over the real USER32 calls, on an X display:
// classes, pop-up and child windows, positions, the creation parameter,
// user data, sent and posted messages and the thread's message loop.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "message_window.h"
#include "platform/threading.h"
#include "platform/windowing.h"
#include "support/test_thread.h"

namespace doz::platform {
namespace {

using test::MessageWindow;
using test::ServeMessagesUntil;
using test::TestThread;

constexpr std::uint32_t kTestMessage = WM_USER + 11;

std::intptr_t DOZ_PLATFORM_CALLBACK PlainProcedure(WindowHandle window, std::uint32_t message,
                                                   std::uintptr_t wParam, std::intptr_t lParam) {
    return DefaultWindowing().DefWindowProc(window, message, wParam, lParam);
}

class Win32Windowing : public ::testing::Test {
protected:
    Windowing& windowing = DefaultWindowing();
    Threading& threading = DefaultThreading();
    void SetUp() override { ASSERT_TRUE(test::HasDisplay()) << test::kNeedsDisplay; }
};

TEST_F(Win32Windowing, CreationHandsTheParameterToTheProcedureAndDestructionEndsWithNcDestroy) {
    auto window = std::make_unique<MessageWindow>();
    ASSERT_NE(window->Handle(), kNoWindow) << windowing.LastError();
    const auto& received = window->Received();
    ASSERT_GE(received.size(), 2u);
    // The first message is WM_GETMINMAXINFO or WM_NCCREATE, the procedure set
    // its user data from the creation parameter on WM_NCCREATE.
    EXPECT_EQ(window->Received(kMessageNcCreate).size(), 1u);
    EXPECT_EQ(window->Received(kMessageCreate).size(), 1u);
    const WindowHandle handle = window->Handle();
    EXPECT_EQ(windowing.GetWindowUserData(handle), reinterpret_cast<std::intptr_t>(window.get()));
    EXPECT_EQ(windowing.SetWindowUserData(handle, 1234),
              reinterpret_cast<std::intptr_t>(window.get()));
    EXPECT_EQ(windowing.GetWindowUserData(handle), 1234);
    windowing.SetWindowUserData(handle, reinterpret_cast<std::intptr_t>(window.get()));

    ASSERT_TRUE(windowing.DestroyWindow(handle));
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[received.size() - 2].message, kMessageDestroy);
    EXPECT_EQ(received.back().message, kMessageNcDestroy);
    // Gone: a second destruction fails. Wine 8 gives ERROR_ACCESS_DENIED for
    // the handle of a destroyed window (and ERROR_INVALID_WINDOW_HANDLE for
    // a value that never was one, below).
    EXPECT_FALSE(windowing.DestroyWindow(handle));
    EXPECT_EQ(windowing.LastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Win32Windowing, ClassesRegisterOnceAndUnregisterWhenNoWindowUsesThem) {
    EXPECT_NE(windowing.RegisterClass("DozTestClassOnce", 0, &PlainProcedure), 0);
    EXPECT_EQ(windowing.RegisterClass("DozTestClassOnce", 0, &PlainProcedure), 0);
    EXPECT_EQ(windowing.LastError(), ERROR_CLASS_ALREADY_EXISTS);
    const WindowHandle window = windowing.CreateWindowEx(0, "DozTestClassOnce", "", kStylePopup,
                                                         0, 0, 0, 0, kNoWindow, nullptr);
    ASSERT_NE(window, kNoWindow);
    EXPECT_FALSE(windowing.UnregisterClass("DozTestClassOnce"));
    EXPECT_EQ(windowing.LastError(), ERROR_CLASS_HAS_WINDOWS);
    ASSERT_TRUE(windowing.DestroyWindow(window));
    EXPECT_TRUE(windowing.UnregisterClass("DozTestClassOnce"));
    EXPECT_EQ(windowing.CreateWindowEx(0, "DozTestClassOnce", "", kStylePopup, 0, 0, 0, 0,
                                       kNoWindow, nullptr),
              kNoWindow);
    EXPECT_EQ(windowing.LastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(Win32Windowing, ChildWindowsFollowTheirParentsPosition) {
    MessageWindow parent("DozTestWindow", kStylePopup, kNoWindow, 100, 50, 300, 200);
    ASSERT_NE(parent.Handle(), kNoWindow);
    MessageWindow child("DozTestWindow", kStyleChild, parent.Handle(), 10, 20, 40, 30);
    ASSERT_NE(child.Handle(), kNoWindow);
    EXPECT_EQ(windowing.GetParent(child.Handle()), parent.Handle());
    EXPECT_EQ(windowing.GetParent(parent.Handle()), kNoWindow);

    // A pop-up without a frame: its client area starts at its position.
    ScreenPoint point{0, 0};
    ASSERT_TRUE(windowing.ClientToScreen(parent.Handle(), point));
    EXPECT_EQ(point.x, 100);
    EXPECT_EQ(point.y, 50);
    point = {0, 0};
    ASSERT_TRUE(windowing.ClientToScreen(child.Handle(), point));
    EXPECT_EQ(point.x, 110);
    EXPECT_EQ(point.y, 70);

    // Moving the child is relative to the parent; moving the parent carries
    // the child along.
    ASSERT_TRUE(windowing.SetWindowPos(child.Handle(), kNoWindow, 25, 35, 0, 0,
                                       kPositionNoSize | kPositionNoZOrder));
    ASSERT_TRUE(windowing.SetWindowPos(parent.Handle(), kNoWindow, 200, 150, 0, 0,
                                       kPositionNoSize | kPositionNoZOrder));
    point = {1, 2};
    ASSERT_TRUE(windowing.ClientToScreen(child.Handle(), point));
    EXPECT_EQ(point.x, 226);
    EXPECT_EQ(point.y, 187);
    ASSERT_TRUE(windowing.ScreenToClient(child.Handle(), point));
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
    point = {226, 187};
    ASSERT_TRUE(windowing.ScreenToClient(parent.Handle(), point));
    EXPECT_EQ(point.x, 26);
    EXPECT_EQ(point.y, 37);

    // A size change reaches the window at once, as WM_WINDOWPOSCHANGED.
    const std::size_t changesBefore = child.Received(WM_WINDOWPOSCHANGED).size();
    ASSERT_TRUE(windowing.SetWindowPos(child.Handle(), kNoWindow, 0, 0, 64, 48,
                                       kPositionNoMove | kPositionNoZOrder));
    EXPECT_EQ(child.Received(WM_WINDOWPOSCHANGED).size(), changesBefore + 1);
    EXPECT_FALSE(windowing.SetWindowPos(WindowHandle{0x7FFF0}, kNoWindow, 0, 0, 1, 1, 0));
    EXPECT_EQ(windowing.LastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(windowing.ClientToScreen(WindowHandle{0x7FFF0}, point));
}

TEST_F(Win32Windowing, SentMessagesRunAtOncePostedOnesThroughTheLoop) {
    MessageWindow window;
    ASSERT_NE(window.Handle(), kNoWindow);
    window.answer = 77;
    EXPECT_EQ(windowing.SendMessage(window.Handle(), kTestMessage, 1, 2), 77);
    ASSERT_EQ(window.Received(kTestMessage).size(), 1u);

    ASSERT_TRUE(windowing.PostMessage(window.Handle(), kTestMessage, 3, 4));
    EXPECT_EQ(window.Received(kTestMessage).size(), 1u);  // not yet
    WindowMessage message;
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekNoRemove));
    EXPECT_EQ(message.window, window.Handle());
    EXPECT_EQ(message.message, kTestMessage);
    ASSERT_EQ(windowing.GetMessage(message), 1);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
    EXPECT_FALSE(windowing.TranslateMessage(message));  // no key message
    EXPECT_EQ(windowing.DispatchMessage(message), 77);
    const auto received = window.Received(kTestMessage);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].wParam, 3u);
    EXPECT_EQ(received[1].lParam, 4);

    EXPECT_FALSE(windowing.PostMessage(WindowHandle{0x7FFF0}, kTestMessage, 0, 0));
    EXPECT_EQ(windowing.LastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Win32Windowing, MessagesFromOtherThreadsArriveThroughTheWait) {
    MessageWindow window;
    ASSERT_NE(window.Handle(), kNoWindow);
    const WindowHandle handle = window.Handle();
    TestThread poster([&] {
        for (std::uintptr_t i = 1; i <= 3; ++i) {
            DefaultThreading().Sleep(20);
            DefaultWindowing().PostMessage(handle, kTestMessage, i, 0);
        }
    });
    // Sent from another thread, the message runs on this thread while it
    // serves its queue.
    std::intptr_t sentAnswer = 0;
    window.answer = 5;
    TestThread sender([&] { sentAnswer = DefaultWindowing().SendMessage(handle, kTestMessage, 9, 0); });
    EXPECT_TRUE(ServeMessagesUntil([&] { return window.Received(kTestMessage).size() == 4; }, 10000));
    poster.join();
    sender.join();
    EXPECT_EQ(sentAnswer, 5);
    std::vector<std::uintptr_t> posted;
    for (const auto& m : window.Received(kTestMessage))
        if (m.wParam != 9) posted.push_back(m.wParam);
    EXPECT_EQ(posted, (std::vector<std::uintptr_t>{1, 2, 3}));
}

}  // namespace
}  // namespace doz::platform
