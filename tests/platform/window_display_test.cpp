// The window manager's windows on the process display: each has a surface of
// its client size, and RedrawWindow goes through the manager's update area.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/posix/display/posix_display.h"
#include "platform/posix/display/process_display.h"
#include "platform/posix/display/window_redraw.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"
#include "gdi_test_support.h"

namespace doz::platform::posix {
namespace {

std::intptr_t Default(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    return WindowManager::Instance().DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessDisplay();
        WindowClass windowClass;
        windowClass.procedure = Default;
        windowClass.name = "WindowDisplay";
        manager_.RegisterClass(windowClass);
    }
    void TearDown() override { manager_.UnregisterClass("WindowDisplay"); }

    WindowHandle Create(std::int32_t width, std::int32_t height, std::uint32_t style = ws::kVisible) {
        return manager_.CreateWindowEx(0, "WindowDisplay", "", style, 5, 6, width, height, 0, 0, 0, nullptr);
    }
    static platform::WindowHandle Display(WindowHandle window) { return platform::WindowHandle{window}; }

    WindowManager& manager_ = WindowManager::Instance();
};

TEST_F(WindowDisplay, WindowsDrawIntoSurfacesThatFollowTheirSize) {
    GdiEngine& engine = ProcessDisplay();
    const WindowHandle window = Create(3, 2);
    ASSERT_NE(window, 0u);
    const DeviceContext dc = engine.GetDC(Display(window));
    ASSERT_NE(dc, kNoDeviceContext);
    {
        const test::TestBitmap picture(engine, dc, test::Rgb32Dib(3, {1, 2, 3, 4, 5, 6}));
        ASSERT_TRUE(engine.BitBlt(dc, 0, 0, 3, 2, picture.Dc(), 0, 0, 0x00CC0020));
    }
    auto shown = engine.WindowPicture(Display(window));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));

    ASSERT_TRUE(manager_.SetWindowPos(window, 0, 0, 0, 2, 3, swp::kNoMove));
    shown = engine.WindowPicture(Display(window));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->width, 2);
    EXPECT_EQ(shown->pixels, (std::vector<std::uint32_t>{1, 2, 4, 5, 0, 0}));

    ASSERT_TRUE(manager_.DestroyWindow(window));
    EXPECT_FALSE(engine.WindowPicture(Display(window)).has_value());
    EXPECT_EQ(engine.GetDC(Display(window)), kNoDeviceContext);
}

TEST_F(WindowDisplay, RedrawWindowInvalidatesThroughTheWindowManager) {
    PosixDisplay display(ProcessDisplay());
    const WindowHandle window = Create(4, 4);
    ASSERT_NE(window, 0u);
    Message message;
    ASSERT_TRUE(manager_.PeekMessage(message, window, wm::kPaint, wm::kPaint, kPmRemove));
    manager_.DispatchMessage(message);  // the default procedure validates
    EXPECT_FALSE(manager_.PeekMessage(message, window, wm::kPaint, wm::kPaint, kPmNoRemove));

    EXPECT_TRUE(display.RedrawWindow(Display(window), 0x85));  // RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN
    Rect update;
    ASSERT_TRUE(manager_.GetUpdateRect(window, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 4, 4}));
    ASSERT_TRUE(manager_.PeekMessage(message, window, wm::kPaint, wm::kPaint, kPmRemove));
    EXPECT_EQ(message.hwnd, window);
    manager_.DispatchMessage(message);

    ASSERT_TRUE(manager_.DestroyWindow(window));
    EXPECT_FALSE(display.RedrawWindow(Display(window), 0x85));
}

// RDW_ALLCHILDREN reaches every descendant, for the part of the area it
// covers; without it the children keep what they had.
TEST_F(WindowDisplay, RedrawWindowWithAllChildrenInvalidatesTheChildrenToo) {
    PosixDisplay display(ProcessDisplay());
    const WindowHandle parent = Create(20, 20);
    ASSERT_NE(parent, 0u);
    const WindowHandle child =
        manager_.CreateWindowEx(0, "WindowDisplay", "", ws::kVisible | ws::kChild, 4, 5, 6, 6, parent, 0, 0, nullptr);
    const WindowHandle grandchild =
        manager_.CreateWindowEx(0, "WindowDisplay", "", ws::kVisible | ws::kChild, 1, 1, 2, 2, child, 0, 0, nullptr);
    ASSERT_NE(child, 0u);
    ASSERT_NE(grandchild, 0u);
    for (const WindowHandle w : {parent, child, grandchild}) manager_.ValidateRect(w, nullptr);

    EXPECT_TRUE(RedrawWindow(parent, nullptr, kRedrawInvalidate));
    EXPECT_TRUE(manager_.GetUpdateRect(parent, nullptr, false));
    EXPECT_FALSE(manager_.GetUpdateRect(child, nullptr, false));
    manager_.ValidateRect(parent, nullptr);

    EXPECT_TRUE(display.RedrawWindow(Display(parent), 0x85));  // RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN
    Rect update;
    ASSERT_TRUE(manager_.GetUpdateRect(child, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 6, 6}));
    ASSERT_TRUE(manager_.GetUpdateRect(grandchild, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 2, 2}));

    // A part of the parent: each child gets what of it lies over it.
    for (const WindowHandle w : {parent, child, grandchild}) manager_.ValidateRect(w, nullptr);
    const Rect part{0, 0, 6, 7};
    EXPECT_TRUE(RedrawWindow(parent, &part, kRedrawInvalidate | kRedrawAllChildren));
    ASSERT_TRUE(manager_.GetUpdateRect(child, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 2, 2}));
    ASSERT_TRUE(manager_.GetUpdateRect(grandchild, &update, false));
    EXPECT_EQ(update, (Rect{0, 0, 1, 1}));

    EXPECT_TRUE(RedrawWindow(parent, nullptr, kRedrawValidate | kRedrawAllChildren));
    for (const WindowHandle w : {parent, child, grandchild}) EXPECT_FALSE(manager_.GetUpdateRect(w, nullptr, false));
    ASSERT_TRUE(manager_.DestroyWindow(parent));
}

}  // namespace
}  // namespace doz::platform::posix
