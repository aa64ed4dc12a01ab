// One thread's message queue: order, filters, quit and paint.
#include <gtest/gtest.h>

#include "platform/posix/thread_last_error.h"
#include "window_test_support.h"

namespace doz::platform::posix::test {
namespace {

std::vector<std::uint32_t> TakeAll() {
    std::vector<std::uint32_t> taken;
    Message message;
    while (Manager().PeekMessage(message, 0, 0, 0, kPmRemove)) taken.push_back(message.message);
    return taken;
}

TEST_F(WindowTest, PostedMessagesComeInTheirOrderAndPeekingLeavesThem) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    Manager().PostMessage(hwnd, wm::kUser + 1, 11, 12);
    Manager().PostThreadMessage(CurrentThreadId(), wm::kUser + 2, 0, 0);
    Manager().PostMessage(0, wm::kUser + 3, 0, 0);

    Message message;
    ASSERT_TRUE(Manager().PeekMessage(message, 0, 0, 0, kPmNoRemove));
    EXPECT_EQ(message.message, wm::kUser + 1);
    ASSERT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(message.hwnd, hwnd);
    EXPECT_EQ(message.message, wm::kUser + 1);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 12);
    EXPECT_EQ(TakeAll(), (std::vector<std::uint32_t>{wm::kUser + 2, wm::kUser + 3}));
}

TEST_F(WindowTest, DispatchingCallsTheProcedureAndReturnsItsResult) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    Manager().PostMessage(hwnd, wm::kNcCreate, 0, 0);  // DefWindowProc answers 1
    Message message;
    ASSERT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    Log().Clear();
    EXPECT_EQ(Manager().DispatchMessage(message), 1);
    EXPECT_EQ(Log().MessagesOf(hwnd), (std::vector<std::uint32_t>{wm::kNcCreate}));
    EXPECT_FALSE(Manager().TranslateMessage(message));
}

struct FilterCase {
    const char* name;
    int window;  // 0: any, 1 or 2: that window, -1: thread messages only
    std::uint32_t min;
    std::uint32_t max;
    std::uint32_t expected;  // 0: nothing
};

class MessageFilterTest : public WindowTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(MessageFilterTest, TakesTheFirstMessageThatMatches) {
    const WindowHandle one = Make(ws::kPopup, {0, 0, 10, 10});
    const WindowHandle two = Make(ws::kPopup, {0, 0, 10, 10});
    Manager().PostMessage(one, wm::kUser + 1, 0, 0);
    Manager().PostMessage(two, wm::kUser + 2, 0, 0);
    Manager().PostMessage(0, wm::kUser + 3, 0, 0);
    Manager().PostMessage(one, wm::kUser + 4, 0, 0);

    const int w = GetParam().window;
    const WindowHandle filter = w == 1 ? one : w == 2 ? two : w == -1 ? kThreadMessagesOnly : 0;
    Message message;
    const bool found =
        Manager().PeekMessage(message, filter, GetParam().min, GetParam().max, kPmRemove);
    EXPECT_EQ(found ? message.message : 0u, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, MessageFilterTest,
    ::testing::Values(FilterCase{"Everything", 0, 0, 0, wm::kUser + 1},
                      FilterCase{"SecondWindow", 2, 0, 0, wm::kUser + 2},
                      FilterCase{"ThreadMessagesOnly", -1, 0, 0, wm::kUser + 3},
                      FilterCase{"Range", 0, wm::kUser + 3, wm::kUser + 9, wm::kUser + 3},
                      FilterCase{"WindowAndRange", 1, wm::kUser + 2, wm::kUser + 9, wm::kUser + 4},
                      FilterCase{"NoMatch", 2, wm::kUser + 3, wm::kUser + 9, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AFilterWindowMustBeAWindowOfThisThread) {
    Message message;
    SetThreadLastError(0);
    EXPECT_EQ(Manager().GetMessage(message, 0xDEAD0, 0, 0), -1);
    EXPECT_EQ(ThreadLastError(), error::kInvalidWindowHandle);
}

TEST_F(WindowTest, QuitComesAfterTheOtherPostedMessagesAndCarriesTheExitCode) {
    Manager().PostQuitMessage(7);
    Manager().PostMessage(0, wm::kUser + 1, 0, 0);
    Manager().PostMessage(0, wm::kUser + 2, 0, 0);

    Message message;
    EXPECT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(Manager().GetMessage(message, 0, 0, 0), 0);
    EXPECT_EQ(message.message, wm::kQuit);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(Manager().PeekMessage(message, 0, 0, 0, kPmRemove));  // taken once only
}

TEST_F(WindowTest, QuitIsTakenWhateverTheFilter) {
    Manager().PostQuitMessage(0);
    Message message;
    ASSERT_TRUE(Manager().PeekMessage(message, kThreadMessagesOnly, wm::kUser, wm::kUser,
                                      kPmNoRemove));
    EXPECT_EQ(message.message, wm::kQuit);
    ASSERT_TRUE(Manager().PeekMessage(message, 0, 0, 0, kPmRemove));  // still there
    EXPECT_EQ(message.message, wm::kQuit);
}

// Asks to quit on WM_USER, as a host's main window would on closing.
std::intptr_t QuitOnUser(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kUser) {
        Manager().PostQuitMessage(3);
        Manager().PostMessage(hwnd, wm::kUser + 1, 0, 0);
    }
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, AQuitRequestedInsideAHandlerEndsTheLoopAfterWhatWasPostedBefore) {
    RegisterWith(QuitOnUser, "Quit");
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10}, 0, "Quit");
    ASSERT_NE(hwnd, 0u);
    Manager().PostMessage(hwnd, wm::kUser, 0, 0);
    Log().Clear();

    Message message;
    while (Manager().GetMessage(message, 0, 0, 0) > 0) Manager().DispatchMessage(message);

    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(Log().MessagesOf(hwnd), (std::vector<std::uint32_t>{wm::kUser, wm::kUser + 1}));
}

TEST_F(WindowTest, PaintComesWhenTheQueueIsEmptyUntilTheWindowIsValidated) {
    const WindowHandle hidden = Make(ws::kPopup, {0, 0, 10, 10});
    Manager().InvalidateRect(hidden, nullptr, true);  // hidden windows are not painted
    const WindowHandle hwnd = Make(ws::kPopup | ws::kVisible, {0, 0, 10, 10});
    Manager().PostMessage(hwnd, wm::kUser, 0, 0);

    Message message;
    ASSERT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(message.message, wm::kUser);
    ASSERT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(message.message, wm::kPaint);
    EXPECT_EQ(message.hwnd, hwnd);
    ASSERT_TRUE(Manager().PeekMessage(message, 0, 0, 0, kPmRemove));
    EXPECT_EQ(message.message, wm::kPaint);  // not removed by taking it

    Manager().DispatchMessage(message);  // DefWindowProc validates
    EXPECT_FALSE(Manager().PeekMessage(message, 0, 0, 0, kPmRemove));
}

TEST_F(WindowTest, TheUpdateRectangleGrowsWithEachInvalidationAndShrinksWhenValidated) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 100, 100});
    Rect update;
    EXPECT_FALSE(Manager().GetUpdateRect(hwnd, &update, false));
    const Rect a{10, 10, 20, 20};
    const Rect b{50, 0, 200, 30};  // clipped to the client area
    Manager().InvalidateRect(hwnd, &a, false);
    Manager().InvalidateRect(hwnd, &b, false);
    EXPECT_TRUE(Manager().GetUpdateRect(hwnd, &update, false));
    EXPECT_EQ(update, (Rect{10, 0, 100, 30}));

    const Rect top{0, 0, 100, 10};
    Manager().ValidateRect(hwnd, &top);
    Manager().GetUpdateRect(hwnd, &update, false);
    EXPECT_EQ(update, (Rect{10, 10, 100, 30}));
    Manager().ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(Manager().GetUpdateRect(hwnd, nullptr, false));
}

}  // namespace
}  // namespace doz::platform::posix::test
