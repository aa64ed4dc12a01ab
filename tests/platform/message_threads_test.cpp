// Messages between threads, the end of a thread, and waiting for messages.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/posix/thread_last_error.h"
#include "window_test_support.h"

namespace doz::platform::posix::test {
namespace {

using namespace std::chrono_literals;

// A thread that makes a window of the given class and runs a message loop
// until it is asked to quit.
class PumpThread {
public:
    explicit PumpThread(const std::string& className) {
        std::promise<std::pair<WindowHandle, ThreadId>> ready;
        auto made = ready.get_future();
        thread_ = std::thread([&ready, className] {
            const WindowHandle hwnd = Manager().CreateWindowEx(
                0, className, "", ws::kPopup, 0, 0, 10, 10, 0, 0, 0, nullptr);
            ready.set_value({hwnd, CurrentThreadId()});
            Message message;
            while (Manager().GetMessage(message, 0, 0, 0) > 0) Manager().DispatchMessage(message);
        });
        std::tie(window, id) = made.get();
    }
    PumpThread(const PumpThread&) = delete;
    PumpThread& operator=(const PumpThread&) = delete;
    ~PumpThread() {
        Manager().PostThreadMessage(id, wm::kQuit, 0, 0);
        thread_.join();
    }

    WindowHandle window = 0;
    ThreadId id = 0;

private:
    std::thread thread_;
};

// Answers WM_USER with wParam + 1.
std::intptr_t Echo(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kUser) return static_cast<std::intptr_t>(wParam) + 1;
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

// Answers WM_USER by asking the window in lParam first, while its thread
// waits for this answer.
std::intptr_t AskBack(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                      std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == wm::kUser) {
        const auto asked = static_cast<WindowHandle>(lParam);
        return Manager().SendMessage(asked, wm::kUser, wParam, 0) + 100;
    }
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST_F(WindowTest, SendingToAnotherThreadsWindowRunsItThereAndReturnsTheAnswer) {
    PumpThread receiver(RegisterWith(Echo, "Echo"));
    Log().Clear();

    EXPECT_EQ(Manager().SendMessage(receiver.window, wm::kUser, 41, 0), 42);
    const auto entries = Log().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].thread, receiver.id);
}

TEST_F(WindowTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    RegisterWith(Echo, "Echo");
    const WindowHandle mine = Make(ws::kPopup, {0, 0, 10, 10}, 0, "Echo");
    PumpThread receiver(RegisterWith(AskBack, "AskBack"));
    Log().Clear();

    EXPECT_EQ(Manager().SendMessage(receiver.window, wm::kUser, 5, static_cast<std::intptr_t>(mine)),
              106);
    const auto entries = Log().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].thread, receiver.id);
    EXPECT_EQ(entries[1].hwnd, mine);
    EXPECT_EQ(entries[1].thread, CurrentThreadId());
}

TEST_F(WindowTest, PositioningAnotherThreadsWindowSendsItsMessagesOnThatThread) {
    PumpThread receiver(RegisterWith(Echo, "Echo"));
    Log().Clear();

    ASSERT_TRUE(Manager().SetWindowPos(receiver.window, 0, 0, 0, 50, 60, swp::kNoMove));
    Rect rect;
    Manager().GetClientRect(receiver.window, rect);
    EXPECT_EQ(rect, (Rect{0, 0, 50, 60}));
    const auto entries = Log().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, wm::kSize);
    EXPECT_EQ(entries[0].thread, receiver.id);
}

TEST_F(WindowTest, AMessagePostedFromAnotherThreadWakesTheWaitingOwner) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(50ms);
        Manager().PostMessage(hwnd, wm::kUser + 7, 0, 0);
    });
    Message message;
    EXPECT_EQ(Manager().GetMessage(message, 0, 0, 0), 1);
    EXPECT_EQ(message.hwnd, hwnd);
    EXPECT_EQ(message.message, wm::kUser + 7);
    poster.join();
}

TEST_F(WindowTest, AThreadThatEndsTakesItsWindowsAndQueueAlong) {
    WindowHandle hwnd = 0;
    ThreadId id = 0;
    std::thread([&] {
        hwnd = Make(ws::kPopup | ws::kVisible, {0, 0, 10, 10});
        id = CurrentThreadId();
        Manager().PostMessage(hwnd, wm::kUser, 0, 0);
        Manager().PostQuitMessage(0);
    }).join();

    EXPECT_FALSE(Manager().IsWindow(hwnd));
    EXPECT_FALSE(Manager().PostMessage(hwnd, wm::kUser, 0, 0));
    EXPECT_EQ(ThreadLastError(), error::kInvalidWindowHandle);
    EXPECT_FALSE(Manager().PostThreadMessage(id, wm::kUser, 0, 0));
    EXPECT_EQ(ThreadLastError(), error::kInvalidThreadId);
}

TEST_F(WindowTest, SendingToAThreadThatEndsWithoutAnsweringReturnsZero) {
    const std::string name = RegisterWith(Echo, "Echo");
    std::promise<WindowHandle> made;
    std::thread silent([&made, name] {
        made.set_value(Manager().CreateWindowEx(0, name, "", ws::kPopup, 0, 0, 1, 1, 0, 0, 0,
                                                nullptr));
        std::this_thread::sleep_for(100ms);  // never looks at its queue
    });
    EXPECT_EQ(Manager().SendMessage(made.get_future().get(), wm::kUser, 1, 0), 0);
    silent.join();
}

TEST_F(WindowTest, TheTimedWaitEndsAtItsTimeOutWithoutSpinning) {
    const auto cpuBefore = ThreadCpuTime();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(Manager().MsgWaitForMultipleObjects({}, 200), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 195ms);
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 50ms);
}

TEST_F(WindowTest, TheTimedWaitEndsAtTheNextMessage) {
    const WindowHandle hwnd = Make(ws::kPopup, {0, 0, 10, 10});
    WaitableEvent finished(true, false);
    WaitableEvent* const events[] = {&finished};
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(100ms);
        Manager().PostMessage(hwnd, wm::kUser, 0, 0);
    });
    const auto cpuBefore = ThreadCpuTime();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(Manager().MsgWaitForMultipleObjects(events, 5000), kWaitObject0 + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 4s);
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 50ms);
    poster.join();

    // Seen once: the same message does not end the next wait.
    EXPECT_EQ(Manager().MsgWaitForMultipleObjects(events, 0), kWaitTimeout);
}

TEST_F(WindowTest, TheTimedWaitEndsWhenAnEventIsSet) {
    WaitableEvent other(true, false);
    WaitableEvent finished(false, false);
    WaitableEvent* const events[] = {&other, &finished};
    std::thread setter([&finished] {
        std::this_thread::sleep_for(100ms);
        finished.Set();
    });
    const auto cpuBefore = ThreadCpuTime();
    EXPECT_EQ(Manager().MsgWaitForMultipleObjects(events, 5000), kWaitObject0 + 1);
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 50ms);
    setter.join();
    EXPECT_FALSE(finished.TryAcquire());  // an auto-reset event lets one wait through
}

TEST_F(WindowTest, WaitingForAMessageStillAnswersMessagesSentMeanwhile) {
    RegisterWith(Echo, "Echo");
    const WindowHandle mine = Make(ws::kPopup, {0, 0, 10, 10}, 0, "Echo");
    std::intptr_t answer = 0;
    std::thread sender([&answer, mine] {
        answer = Manager().SendMessage(mine, wm::kUser, 9, 0);
        Manager().PostMessage(mine, wm::kUser + 1, 0, 0);
    });
    EXPECT_TRUE(Manager().WaitMessage());
    sender.join();
    EXPECT_EQ(answer, 10);
}

}  // namespace
}  // namespace doz::platform::posix::test
