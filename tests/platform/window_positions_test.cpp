// Window positions, sizes and the conversion of points between windows.
#include <gtest/gtest.h>

#include "window_test_support.h"

namespace doz::platform::posix::test {
namespace {

using Messages = std::vector<std::uint32_t>;

struct PositionCase {
    const char* name;
    std::uint32_t flags;
    Rect arguments;  // x, y and x + width, y + height as given to SetWindowPos
    Rect expected;   // in screen coordinates
    Messages messages;
};

class SetWindowPosTest : public WindowTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(SetWindowPosTest, ChangesOnlyWhatTheFlagsAllow) {
    const WindowHandle hwnd = Make(ws::kPopup, {30, 40, 130, 90});
    Log().Clear();
    const Rect& a = GetParam().arguments;
    ASSERT_TRUE(Manager().SetWindowPos(hwnd, 0, a.left, a.top, a.Width(), a.Height(),
                                       GetParam().flags));
    Rect rect;
    ASSERT_TRUE(Manager().GetWindowRect(hwnd, rect));
    EXPECT_EQ(rect, GetParam().expected);
    EXPECT_EQ(Log().MessagesOf(hwnd), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SetWindowPosTest,
    ::testing::Values(
        // Move(10, 20)
        PositionCase{"MoveKeepsTheSize", swp::kNoSize | swp::kNoZOrder, {10, 20, 10, 20},
                     {10, 20, 110, 70}, {wm::kMove}},
        // Resize(200, 100)
        PositionCase{"ResizeKeepsThePosition", swp::kNoMove | swp::kNoZOrder, {0, 0, 200, 100},
                     {30, 40, 230, 140}, {wm::kSize}},
        // SetBounds(10, 20, 210, 120)
        PositionCase{"SetBoundsChangesBoth", swp::kNoZOrder, {10, 20, 210, 120},
                     {10, 20, 210, 120}, {wm::kSize, wm::kMove}},
        PositionCase{"NothingChangedSendsNothing", swp::kNoZOrder, {30, 40, 130, 90},
                     {30, 40, 130, 90}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AChildIsPlacedInItsParentsClientArea) {
    const WindowHandle parent = Make(ws::kPopup, {100, 50, 400, 350});
    const WindowHandle child = Make(ws::kChild, {10, 20, 110, 80}, parent);

    Rect rect;
    ASSERT_TRUE(Manager().GetWindowRect(child, rect));
    EXPECT_EQ(rect, (Rect{110, 70, 210, 130}));
    ASSERT_TRUE(Manager().GetClientRect(child, rect));
    EXPECT_EQ(rect, (Rect{0, 0, 100, 60}));

    // Moving the parent carries the child along.
    Manager().MoveWindow(parent, 0, 0, 300, 300, true);
    Manager().GetWindowRect(child, rect);
    EXPECT_EQ(rect, (Rect{10, 20, 110, 80}));
}

TEST_F(WindowTest, AClickInAGrandchildReachesItsParentAtTheSameScreenPosition) {
    const WindowHandle top = Make(ws::kPopup, {100, 50, 400, 350});
    const WindowHandle parent = Make(ws::kChild, {10, 20, 210, 220}, top);
    const WindowHandle child = Make(ws::kChild, {3, 4, 53, 54}, parent);

    Point point{5, 5};
    ASSERT_TRUE(Manager().ClientToScreen(child, point));
    EXPECT_EQ(point, (Point{118, 79}));
    ASSERT_TRUE(Manager().ScreenToClient(parent, point));
    EXPECT_EQ(point, (Point{8, 9}));
    ASSERT_TRUE(Manager().ScreenToClient(top, point = Point{118, 79}));
    EXPECT_EQ(point, (Point{18, 29}));
}

TEST_F(WindowTest, ResizingAVisibleWindowInvalidatesItsNewClientArea) {
    const WindowHandle hwnd = Make(ws::kPopup | ws::kVisible, {0, 0, 10, 10});
    Manager().ValidateRect(hwnd, nullptr);
    Manager().SetWindowPos(hwnd, 0, 0, 0, 40, 30, swp::kNoMove | swp::kNoZOrder);
    Rect update;
    EXPECT_TRUE(Manager().GetUpdateRect(hwnd, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 40, 30}));
}

// The display engine's view of the windows.
class RecordingObserver final : public WindowObserver {
public:
    void WindowCreated(WindowHandle window, Size size) override {
        events.push_back({"created", window, size});
    }
    void WindowResized(WindowHandle window, Size size) override {
        events.push_back({"resized", window, size});
    }
    void WindowDestroyed(WindowHandle window) override {
        events.push_back({"destroyed", window, {}});
    }
    struct Event {
        std::string what;
        WindowHandle window;
        Size size;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
};

TEST_F(WindowTest, TheObserverFollowsCreationResizingAndDestruction) {
    auto observer = std::make_shared<RecordingObserver>();
    Manager().SetObserver(observer);
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 20});
    Manager().SetWindowPos(hwnd, 0, 5, 5, 30, 40, swp::kNoZOrder);
    Manager().SetWindowPos(hwnd, 0, 9, 9, 0, 0, swp::kNoSize);  // no resize
    Manager().DestroyWindow(hwnd);
    Manager().SetObserver(nullptr);

    const std::vector<RecordingObserver::Event> expected{
        {"created", hwnd, {10, 20}}, {"resized", hwnd, {30, 40}}, {"destroyed", hwnd, {}}};
    EXPECT_EQ(observer->events, expected);
}

}  // namespace
}  // namespace doz::platform::posix::test
