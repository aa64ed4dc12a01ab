// CWndX over the Win32 windowing backend on an X display (label window): a
// derived child window inside a parent window of the host's own making
// (CreateWindowExA), positioned through the class and checked through
// GetWindowRect, and the input that reaches the child passed on to the
// parent's window procedure in the parent's client coordinates.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/cp932.h"
#include "message_window.h"
#include "platform/win32/native_handles.h"
#include "platform/windowing.h"
#include "support/raised_text.h"
#include "wnd/wnd_x.h"

namespace doz::test {
namespace {

using platform::win32::FromNative;
using platform::win32::ToNative;

// The signed coordinates packed into a mouse message's lParam.
int PointX(LPARAM lParam) { return std::int16_t(lParam & 0xFFFF); }
int PointY(LPARAM lParam) { return std::int16_t((lParam >> 16) & 0xFFFF); }

struct ParentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<ParentMessage>& ParentReceived() {
    static std::vector<ParentMessage> received;
    return received;
}

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        ParentReceived().push_back({message, wParam, lParam});
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A host's own window, with a caption and a frame, so that its client area
// does not start where the window does.
class HostWindow {
public:
    HostWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ParentProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DozTestHostWindow";
        RegisterClassA(&windowClass);  // fails harmlessly when registered
        handle_ = CreateWindowExA(0, "DozTestHostWindow", "host", WS_OVERLAPPEDWINDOW, 120, 90,
                                  400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~HostWindow() {
        if (handle_ != nullptr) DestroyWindow(handle_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND Handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

// A window object of the host's kind: a bordered child window, deleting
// itself with its window as CWndX objects do.
class Panel : public wnd::CWndX {
public:
    Panel(HWND parent, bool* gone)
        : CWndX(platform::DefaultWindowing()), parent_(parent), gone_(gone) {}
    ~Panel() override { *gone_ = true; }
    bool Create() override {
        return CreateNativeWindow(0, WS_CHILD | WS_VISIBLE | WS_BORDER, 30, 40, 50, 60,
                                  FromNative(parent_)) != platform::kNoWindow;
    }

private:
    HWND parent_;
    bool* gone_;
};

// A derived class that forgot its own Create.
class Forgetful : public wnd::CWndX {
public:
    Forgetful() : CWndX(platform::DefaultWindowing()) {}
};

struct Placement {
    POINT topLeft;  // in the parent's client coordinates
    SIZE size;
};

class CWndXWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HasDisplay()) << kNeedsDisplay;
        ASSERT_NE(host_.Handle(), nullptr) << GetLastError();
        panel_ = new Panel(host_.Handle(), &gone_);
        ASSERT_TRUE(panel_->Create()) << GetLastError();
        child_ = ToNative(panel_->Handle());
        ParentReceived().clear();
    }
    void TearDown() override {
        if (panel_ != nullptr && !gone_) panel_->DestroyWindow();
    }

    Placement PlacementOf(HWND window) const {
        RECT r{};
        GetWindowRect(window, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(host_.Handle(), &topLeft);
        return {topLeft, {r.right - r.left, r.bottom - r.top}};
    }

    HostWindow host_;
    bool gone_ = false;
    Panel* panel_ = nullptr;  // deletes itself with its window
    HWND child_ = nullptr;
};

TEST_F(CWndXWindows, MoveResizeAndSetBoundsPlaceTheChildInItsParent) {
    Placement p = PlacementOf(child_);
    EXPECT_EQ(p.topLeft.x, 30);
    EXPECT_EQ(p.topLeft.y, 40);

    EXPECT_TRUE(panel_->Move(10, 20));
    p = PlacementOf(child_);
    EXPECT_EQ(p.topLeft.x, 10);
    EXPECT_EQ(p.topLeft.y, 20);
    EXPECT_EQ(p.size.cx, 50);
    EXPECT_EQ(p.size.cy, 60);

    EXPECT_TRUE(panel_->Resize(200, 100));
    p = PlacementOf(child_);
    EXPECT_EQ(p.topLeft.x, 10);
    EXPECT_EQ(p.topLeft.y, 20);
    EXPECT_EQ(p.size.cx, 200);
    EXPECT_EQ(p.size.cy, 100);

    EXPECT_TRUE(panel_->SetBounds(-15, 25, 185, 145));
    p = PlacementOf(child_);
    EXPECT_EQ(p.topLeft.x, -15);
    EXPECT_EQ(p.topLeft.y, 25);
    EXPECT_EQ(p.size.cx, 200);
    EXPECT_EQ(p.size.cy, 120);
}

TEST_F(CWndXWindows, MouseInputReachesTheParentInItsClientCoordinatesWithTheSameKeys) {
    ASSERT_TRUE(panel_->Move(10, 20));
    // The child's client area starts inside its border.
    const int border = GetSystemMetrics(SM_CXBORDER);
    struct Case {
        UINT message;
        WPARAM keys;
        int x;
        int y;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 5, 5},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 0, 0},
        {WM_LBUTTONUP, MK_CONTROL, 47, 57},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, 12, 3},
        {WM_RBUTTONUP, 0, 1, 30},
    };
    for (const Case& c : cases) {
        ParentReceived().clear();
        SendMessageA(child_, c.message, c.keys, MAKELPARAM(c.x, c.y));
        ASSERT_EQ(ParentReceived().size(), 1u) << c.message;
        const ParentMessage& got = ParentReceived().front();
        EXPECT_EQ(got.message, c.message);
        EXPECT_EQ(got.wParam, c.keys) << c.message;
        EXPECT_EQ(PointX(got.lParam), 10 + border + c.x) << c.message;
        EXPECT_EQ(PointY(got.lParam), 20 + border + c.y) << c.message;
    }

    // A click that comes through the queue, as a real one does, and a point
    // left of the parent's client area.
    ASSERT_TRUE(panel_->Move(-30, 20));
    ParentReceived().clear();
    ASSERT_TRUE(PostMessageA(child_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    ASSERT_EQ(ParentReceived().size(), 1u);
    EXPECT_EQ(ParentReceived().front().wParam, WPARAM(MK_LBUTTON));
    EXPECT_EQ(PointX(ParentReceived().front().lParam), -30 + border + 5);
    EXPECT_EQ(PointY(ParentReceived().front().lParam), 20 + border + 6);
}

TEST_F(CWndXWindows, KeysReachTheParentWithTheirCountAndFlags) {
    const LPARAM flags[] = {0x00000001, 0x40390001, LPARAM(0xC01C0003)};
    for (LPARAM lParam : flags) {
        ParentReceived().clear();
        SendMessageA(child_, WM_KEYDOWN, VK_SPACE, lParam);
        ASSERT_EQ(ParentReceived().size(), 1u);
        EXPECT_EQ(ParentReceived().front().message, UINT(WM_KEYDOWN));
        EXPECT_EQ(ParentReceived().front().wParam, WPARAM(VK_SPACE));
        EXPECT_EQ(ParentReceived().front().lParam, lParam);
    }
    // Other input stays with the child.
    ParentReceived().clear();
    SendMessageA(child_, WM_KEYUP, VK_SPACE, 0xC0390001);
    SendMessageA(child_, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(ParentReceived().empty());
}

TEST_F(CWndXWindows, TheObjectGoesWithItsWindow) {
    EXPECT_FALSE(gone_);
    EXPECT_TRUE(panel_->DestroyWindow());
    EXPECT_TRUE(gone_);
    EXPECT_FALSE(IsWindow(child_));
    panel_ = nullptr;
}

TEST_F(CWndXWindows, ADerivedClassWithoutItsOwnCreateRaises) {
    Forgetful window;
    EXPECT_EQ(ErrorText([&] { window.Create(); }), CP932("CWndXのCreate()が呼ばれました"));
    EXPECT_EQ(window.Handle(), platform::kNoWindow);
}

}  // namespace
}  // namespace doz::test
