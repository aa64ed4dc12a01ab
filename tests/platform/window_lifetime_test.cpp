// Window classes, and the messages of creating and destroying windows.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/posix/thread_last_error.h"
#include "window_test_support.h"

namespace doz::platform::posix::test {
namespace {

using Messages = std::vector<std::uint32_t>;

std::intptr_t RefuseNcCreate(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kNcCreate) return 0;
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

std::intptr_t FailCreate(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kCreate) return -1;
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

// Destroys its own window again while it is being destroyed.
std::intptr_t DestroyAgainOnDestroy(WindowHandle hwnd, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kDestroy) Manager().DestroyWindow(hwnd);
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

// --- Creation -------------------------------------------------------------------

struct CreationCase {
    const char* name;
    WindowProcedure procedure;
    std::uint32_t style;
    bool created;
    Messages messages;
};

class CreationTest : public WindowTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationTest, SendsItsMessagesInOrder) {
    RegisterWith(GetParam().procedure, "Case");
    const WindowHandle hwnd = Make(GetParam().style, {10, 20, 110, 70}, 0, "Case");

    EXPECT_EQ(hwnd != 0, GetParam().created);
    const auto entries = Log().Entries();
    ASSERT_FALSE(entries.empty());
    const WindowHandle seen = entries.front().hwnd;
    EXPECT_EQ(Log().MessagesOf(seen), GetParam().messages);
    EXPECT_EQ(Manager().IsWindow(seen), GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(
    Window, CreationTest,
    ::testing::Values(
        CreationCase{"Hidden", RecordingProcedure, ws::kPopup, true,
                     {wm::kNcCreate, wm::kCreate, wm::kSize, wm::kMove}},
        CreationCase{"Visible", RecordingProcedure, ws::kPopup | ws::kVisible, true,
                     {wm::kNcCreate, wm::kCreate, wm::kSize, wm::kMove, wm::kShowWindow}},
        CreationCase{"RefusedAtNcCreate", RefuseNcCreate, ws::kPopup | ws::kVisible, false,
                     {wm::kNcCreate, wm::kNcDestroy}},
        CreationCase{"RefusedAtCreate", FailCreate, ws::kPopup | ws::kVisible, false,
                     {wm::kNcCreate, wm::kCreate, wm::kDestroy, wm::kNcDestroy}}),
    [](const auto& info) { return std::string(info.param.name); });

// The creation parameter as WM_NCCREATE and WM_CREATE carried it; the
// structure itself lives only during the creation call.
std::vector<void*> createParams;
std::intptr_t KeepCreateParams(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kNcCreate || message == wm::kCreate) {
        createParams.push_back(reinterpret_cast<const CreateStruct*>(lParam)->createParams);
    }
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, CreationMessagesCarryTheParameterAndTheGeometry) {
    RegisterWith(KeepCreateParams, "Params");
    createParams.clear();
    int param = 0;
    const WindowHandle hwnd = Make(ws::kPopup, {10, 20, 110, 70}, 0, "Params", &param);
    ASSERT_NE(hwnd, 0u);

    EXPECT_EQ(createParams, (std::vector<void*>{&param, &param}));
    for (const auto& entry : Log().Entries()) {
        if (entry.message == wm::kSize) {
            EXPECT_EQ(entry.lParam, MakeLParam(100, 50));
        }
        if (entry.message == wm::kMove) {
            EXPECT_EQ(entry.lParam, MakeLParam(10, 20));
        }
    }
}

TEST_F(WindowTest, AVisibleWindowIsShownOnlyAfterItsCreation) {
    const WindowHandle hwnd = Make(ws::kPopup | ws::kVisible, {0, 0, 10, 10});
    EXPECT_TRUE(Manager().IsWindowVisible(hwnd));
    EXPECT_NE(Manager().GetWindowLongPtr(hwnd, gwl::kStyle) & ws::kVisible, 0);
    for (const auto& entry : Log().Entries()) {
        if (entry.message == wm::kShowWindow) {
            EXPECT_EQ(entry.wParam, 1u);
        }
    }
}

TEST_F(WindowTest, CreationFailsForAnUnknownClassOrAChildWithoutParent) {
    SetThreadLastError(0);
    EXPECT_EQ(Manager().CreateWindowEx(0, "NoSuchClass", "", ws::kPopup, 0, 0, 1, 1, 0, 0, 0,
                                       nullptr),
              0u);
    EXPECT_EQ(ThreadLastError(), error::kCannotFindClass);
    EXPECT_EQ(Make(ws::kChild, {0, 0, 1, 1}), 0u);
    EXPECT_EQ(ThreadLastError(), error::kTopLevelChild);
    EXPECT_EQ(Make(ws::kChild, {0, 0, 1, 1}, 0x12345678), 0u);
    EXPECT_EQ(ThreadLastError(), error::kInvalidWindowHandle);
}

// --- Classes --------------------------------------------------------------------

TEST_F(WindowTest, ClassNamesIgnoreTheCaseOfTheirLetters) {
    WindowClass again;
    again.name = className_;
    for (char& c : again.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    again.procedure = RecordingProcedure;
    EXPECT_EQ(Manager().RegisterClass(again), 0);
    EXPECT_EQ(ThreadLastError(), error::kClassAlreadyExists);

    EXPECT_NE(Manager().CreateWindowEx(0, again.name, "", ws::kPopup, 0, 0, 1, 1, 0, 0, 0,
                                       nullptr),
              0u);
}

TEST_F(WindowTest, AClassGoesOnlyWhenItHasNoWindows) {
    const std::string name = RegisterWith(RecordingProcedure, "Other");
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 1, 1}, 0, "Other");
    EXPECT_FALSE(Manager().UnregisterClass(name));
    EXPECT_EQ(ThreadLastError(), error::kClassHasWindows);

    Manager().DestroyWindow(hwnd);
    EXPECT_TRUE(Manager().UnregisterClass(name));
    EXPECT_FALSE(Manager().UnregisterClass(name));
    EXPECT_EQ(ThreadLastError(), error::kClassDoesNotExist);
    EXPECT_EQ(Make(ws::kPopup, {0, 0, 1, 1}, 0, "Other"), 0u);
    EXPECT_EQ(ThreadLastError(), error::kCannotFindClass);
}

// --- Destruction ----------------------------------------------------------------

TEST_F(WindowTest, DestructionReachesChildrenAfterTheirParentAndEndsWithTheParent) {
    const WindowHandle parent = Make(ws::kPopup, {0, 0, 100, 100});
    const WindowHandle first = Make(ws::kChild, {0, 0, 10, 10}, parent);
    const WindowHandle grandchild = Make(ws::kChild, {0, 0, 5, 5}, first);
    const WindowHandle second = Make(ws::kChild, {20, 0, 30, 10}, parent);
    Log().Clear();

    ASSERT_TRUE(Manager().DestroyWindow(parent));

    const std::vector<Received> expected{
        {parent, wm::kDestroy},    {first, wm::kDestroy},  {grandchild, wm::kDestroy},
        {second, wm::kDestroy},    {second, wm::kNcDestroy}, {grandchild, wm::kNcDestroy},
        {first, wm::kNcDestroy},   {parent, wm::kNcDestroy}};
    EXPECT_EQ(Log().Entries(), expected);
    for (WindowHandle hwnd : {parent, first, grandchild, second}) {
        EXPECT_FALSE(Manager().IsWindow(hwnd));
    }
}

// Each WM_DESTROY may still rely on its children; each WM_NCDESTROY on none.
std::vector<std::pair<std::uint32_t, bool>> childAliveWhen;
WindowHandle watchedChild = 0;
std::intptr_t WatchChild(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
    if (message == wm::kDestroy || message == wm::kNcDestroy) {
        childAliveWhen.emplace_back(message, Manager().IsWindow(watchedChild));
    }
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, ChildrenStillExistDuringTheParentsDestroyAndAreGoneAtItsNcDestroy) {
    RegisterWith(WatchChild, "Watch");
    const WindowHandle parent = Make(ws::kPopup, {0, 0, 100, 100}, 0, "Watch");
    watchedChild = Make(ws::kChild, {0, 0, 10, 10}, parent);
    childAliveWhen.clear();

    Manager().DestroyWindow(parent);

    const std::vector<std::pair<std::uint32_t, bool>> expected{{wm::kDestroy, true},
                                                               {wm::kNcDestroy, false}};
    EXPECT_EQ(childAliveWhen, expected);
}

TEST_F(WindowTest, DestroyingAgainDuringDestructionSendsNothingMore) {
    RegisterWith(DestroyAgainOnDestroy, "Again");
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10}, 0, "Again");
    Log().Clear();

    EXPECT_TRUE(Manager().DestroyWindow(hwnd));
    EXPECT_EQ(Log().MessagesOf(hwnd), (Messages{wm::kDestroy, wm::kNcDestroy}));
}

TEST_F(WindowTest, CloseDestroysTheWindowThroughTheDefaultHandling) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    Log().Clear();
    EXPECT_EQ(Manager().SendMessage(hwnd, wm::kClose, 0, 0), 0);
    EXPECT_EQ(Log().MessagesOf(hwnd), (Messages{wm::kClose, wm::kDestroy, wm::kNcDestroy}));
    EXPECT_FALSE(Manager().IsWindow(hwnd));
}

TEST_F(WindowTest, NothingReachesAWindowAfterItsNcDestroy) {
    const WindowHandle hwnd = Make(ws::kPopup | ws::kVisible, {0, 0, 10, 10});
    Manager().PostMessage(hwnd, wm::kUser, 0, 0);  // still queued when it goes
    Manager().DestroyWindow(hwnd);
    Log().Clear();

    EXPECT_EQ(Manager().SendMessage(hwnd, wm::kUser, 0, 0), 0);
    Message message;
    while (Manager().PeekMessage(message, 0, 0, 0, kPmRemove)) Manager().DispatchMessage(message);
    EXPECT_TRUE(Log().Entries().empty());
}

struct StaleCall {
    const char* name;
    std::function<bool(WindowHandle)> fails;
};

class StaleHandleTest : public WindowTest, public ::testing::WithParamInterface<StaleCall> {};

TEST_P(StaleHandleTest, IsRefusedAsAnInvalidWindowHandle) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    Manager().DestroyWindow(hwnd);
    SetThreadLastError(0);
    EXPECT_TRUE(GetParam().fails(hwnd));
    EXPECT_EQ(ThreadLastError(), error::kInvalidWindowHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Window, StaleHandleTest,
    ::testing::Values(
        StaleCall{"DestroyWindow", [](WindowHandle h) { return !Manager().DestroyWindow(h); }},
        StaleCall{"ShowWindow", [](WindowHandle h) { return !Manager().ShowWindow(h, sw::kShow); }},
        StaleCall{"SetWindowPos",
                  [](WindowHandle h) { return !Manager().SetWindowPos(h, 0, 1, 1, 1, 1, 0); }},
        StaleCall{"GetWindowRect",
                  [](WindowHandle h) {
                      Rect r;
                      return !Manager().GetWindowRect(h, r);
                  }},
        StaleCall{"ClientToScreen",
                  [](WindowHandle h) {
                      Point p;
                      return !Manager().ClientToScreen(h, p);
                  }},
        StaleCall{"PostMessage", [](WindowHandle h) { return !Manager().PostMessage(h, 1, 0, 0); }},
        StaleCall{"SendMessage", [](WindowHandle h) { return Manager().SendMessage(h, 1, 0, 0) == 0; }},
        StaleCall{"GetWindowLongPtr",
                  [](WindowHandle h) { return Manager().GetWindowLongPtr(h, gwl::kUserData) == 0; }},
        StaleCall{"InvalidateRect",
                  [](WindowHandle h) { return !Manager().InvalidateRect(h, nullptr, true); }},
        StaleCall{"GetMessage",
                  [](WindowHandle h) {
                      Message m;
                      return Manager().GetMessage(m, h, 0, 0) == -1;
                  }},
        StaleCall{"PeekMessage",
                  [](WindowHandle h) {
                      Message m;
                      return !Manager().PeekMessage(m, h, 0, 0, kPmRemove);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, OnlyTheOwningThreadDestroysAWindow) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    bool destroyed = true;
    std::int32_t error = 0;
    std::thread([&] {
        destroyed = Manager().DestroyWindow(hwnd);
        error = ThreadLastError();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, error::kAccessDenied);
    EXPECT_TRUE(Manager().IsWindow(hwnd));
}

// --- Long values ----------------------------------------------------------------

std::intptr_t Replacement(WindowHandle hwnd, std::uint32_t message, std::uintptr_t,
                          std::intptr_t) {
    Log().Add({hwnd, message + 0x1000, 0, 0, 0});
    return 42;
}

TEST_F(WindowTest, LongValuesKeepUserDataAndReplaceTheProcedure) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    EXPECT_EQ(Manager().SetWindowLongPtr(hwnd, gwl::kUserData, 1234), 0);
    EXPECT_EQ(Manager().GetWindowLongPtr(hwnd, gwl::kUserData), 1234);

    const auto previous = Manager().SetWindowLongPtr(hwnd, gwl::kWndProc,
                                                     reinterpret_cast<std::intptr_t>(Replacement));
    EXPECT_EQ(previous, reinterpret_cast<std::intptr_t>(RecordingProcedure));
    Log().Clear();
    EXPECT_EQ(Manager().SendMessage(hwnd, wm::kUser, 0, 0), 42);
    EXPECT_EQ(Log().MessagesOf(hwnd), (Messages{wm::kUser + 0x1000}));

    EXPECT_EQ(Manager().GetWindowLongPtr(hwnd, 100), 0);
    EXPECT_EQ(ThreadLastError(), error::kInvalidIndex);
}

TEST_F(WindowTest, AChildKnowsItsParent) {
    const WindowHandle parent = Make(ws::kPopup, {0, 0, 100, 100});
    const WindowHandle child = Make(ws::kChild, {0, 0, 10, 10}, parent);
    EXPECT_EQ(Manager().GetParent(child), parent);
    EXPECT_EQ(Manager().GetParent(parent), 0u);
}

}  // namespace
}  // namespace doz::platform::posix::test
