// GoogleTest's hook for platform adjustments, found before its own (empty)
// one in the Windows build. The win32 thread model of the cross compiler has
// no std::mutex or std::condition_variable, with which GoogleTest implements
// the Notification of its own thread helpers; this one stands in for it. The
// library's tests never use it: they start threads with TestThread.
#pragma once

#include <atomic>

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }

    // Spins until notified: the waiting thread has nothing else to do, and
    // the controller notifies right after starting it.
    void WaitForNotification() {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#endif
