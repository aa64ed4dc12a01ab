// The Win32 threading backend over the real KERNEL32 and USER32 calls:
// events, waits, and MsgWaitForEvent waking on the event and on messages
// posted to the thread's queue. No window, so no display is needed: a
// message posted to no window goes to the posting thread's own queue.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/threading.h"
#include "platform/windowing.h"
#include "support/test_thread.h"

namespace doz::platform {
namespace {

using test::TestThread;

constexpr std::uint32_t kTestMessage = WM_USER + 7;

// Takes every message out of the calling thread's queue.
void DrainQueue() {
    WindowMessage message;
    while (DefaultWindowing().PeekMessage(message, kPeekRemove)) {
    }
}

class Win32Threading : public ::testing::Test {
protected:
    Threading& threading = DefaultThreading();
    Windowing& windowing = DefaultWindowing();
    void SetUp() override { DrainQueue(); }
};

TEST_F(Win32Threading, ManualAndAutomaticResetEvents) {
    const EventHandle manual = threading.CreateEvent(true, true);
    const EventHandle automatic = threading.CreateEvent(false, true);
    ASSERT_NE(manual, kNoEvent);
    ASSERT_NE(automatic, kNoEvent);

    // A manual-reset event stays signalled until reset.
    EXPECT_EQ(threading.WaitForSingleObject(manual, 0), kWaitObject0);
    EXPECT_EQ(threading.WaitForSingleObject(manual, 0), kWaitObject0);
    EXPECT_TRUE(threading.ResetEvent(manual));
    EXPECT_EQ(threading.WaitForSingleObject(manual, 0), kWaitTimeout);
    EXPECT_TRUE(threading.SetEvent(manual));
    EXPECT_EQ(threading.WaitForSingleObject(manual, 10), kWaitObject0);

    // An automatic one lets one wait through and resets itself.
    EXPECT_EQ(threading.WaitForSingleObject(automatic, 0), kWaitObject0);
    EXPECT_EQ(threading.WaitForSingleObject(automatic, 0), kWaitTimeout);

    EXPECT_TRUE(threading.CloseEvent(manual));
    EXPECT_TRUE(threading.CloseEvent(automatic));
}

TEST_F(Win32Threading, FailuresLeaveTheSystemsErrorCode) {
    const EventHandle event = threading.CreateEvent(true, false);
    ASSERT_TRUE(threading.CloseEvent(event));
    EXPECT_FALSE(threading.SetEvent(event));
    EXPECT_EQ(threading.LastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(windowing.LastError(), ERROR_INVALID_HANDLE);  // one code per thread
    EXPECT_FALSE(threading.CloseEvent(event));
    EXPECT_EQ(threading.LastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(threading.WaitForSingleObject(event, 0), kWaitFailed);
    // Windows documents WAIT_FAILED here; Wine 8 answers a time-out, after
    // the full time, and sets no error code. Whoever waits on an event must
    // keep it open.
    SetLastError(0);
    EXPECT_EQ(threading.MsgWaitForEvent(event, 30, kQueueAllInput), kWaitTimeout);
    EXPECT_EQ(threading.LastError(), 0);
}

TEST_F(Win32Threading, MsgWaitWakesOnTheEventSetByAnotherThread) {
    const EventHandle event = threading.CreateEvent(true, false);
    EXPECT_EQ(threading.MsgWaitForEvent(event, 0, kQueueAllInput), kWaitTimeout);
    TestThread setter([&] {
        threading.Sleep(50);
        threading.SetEvent(event);
    });
    EXPECT_EQ(threading.MsgWaitForEvent(event, 10000, kQueueAllInput), kWaitObject0);
    setter.join();
    threading.CloseEvent(event);
}

TEST_F(Win32Threading, MsgWaitWakesOnAMessagePostedToTheThread) {
    const EventHandle event = threading.CreateEvent(true, false);
    // Posted before the wait: the message is new input, so the wait ends at
    // once.
    ASSERT_TRUE(windowing.PostMessage(kNoWindow, kTestMessage, 1, 2));
    EXPECT_EQ(threading.MsgWaitForEvent(event, 10000, kQueueAllInput), kWaitObject0 + 1);

    WindowMessage message;
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekNoRemove));
    EXPECT_EQ(message.message, kTestMessage);
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekRemove));
    EXPECT_EQ(message.window, kNoWindow);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    EXPECT_FALSE(windowing.PeekMessage(message, kPeekRemove));

    // Posted by another thread while the wait runs. A thread message from
    // another thread goes through PostThreadMessageA, which the interface
    // leaves to the system.
    const DWORD self = threading.GetCurrentThreadId();
    TestThread poster([&] {
        threading.Sleep(50);
        PostThreadMessageA(self, kTestMessage, 3, 4);
    });
    EXPECT_EQ(threading.MsgWaitForEvent(event, 10000, kQueueAllInput), kWaitObject0 + 1);
    poster.join();
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekRemove));
    EXPECT_EQ(message.wParam, 3u);
    threading.CloseEvent(event);
}

TEST_F(Win32Threading, MsgWaitIgnoresMessagesAlreadySeenAndTimesOut) {
    const EventHandle event = threading.CreateEvent(true, false);
    ASSERT_TRUE(windowing.PostMessage(kNoWindow, kTestMessage, 0, 0));
    WindowMessage message;
    ASSERT_TRUE(windowing.PeekMessage(message, kPeekNoRemove));
    // Seen, so no longer new: the wait runs to its time-out.
    EXPECT_EQ(threading.MsgWaitForEvent(event, 100, kQueueAllInput), kWaitTimeout);
    threading.CloseEvent(event);
}

TEST_F(Win32Threading, QuitMessageEndsGetMessage) {
    windowing.PostQuitMessage(5);
    WindowMessage message;
    EXPECT_EQ(windowing.GetMessage(message), 0);
    EXPECT_EQ(message.message, kMessageQuit);
    EXPECT_EQ(message.wParam, 5u);
    ASSERT_TRUE(windowing.PostMessage(kNoWindow, kTestMessage, 9, 0));
    EXPECT_EQ(windowing.GetMessage(message), 1);
    EXPECT_EQ(message.wParam, 9u);
}

TEST_F(Win32Threading, ThreadIdIsTheSystemsOwn) {
    EXPECT_EQ(threading.GetCurrentThreadId(), ::GetCurrentThreadId());
    DWORD other = 0;
    TestThread thread([&] { other = DefaultThreading().GetCurrentThreadId(); });
    thread.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, ::GetCurrentThreadId());
}

}  // namespace
}  // namespace doz::platform
