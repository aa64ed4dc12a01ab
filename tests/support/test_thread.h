// A thread for tests that run something concurrently. Natively a std::thread;
// on Windows a thread of the system's own, since the Windows build has no
// std::thread. Joined by join() or at the latest by the destructor.
#pragma once

#include <functional>

#ifndef _WIN32
#include <thread>
#endif

namespace doz::test {

class TestThread {
public:
    explicit TestThread(std::function<void()> body);
    ~TestThread();
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // Waits for the body to return; does nothing the second time.
    void join();

private:
#ifdef _WIN32
    std::function<void()> body_;  // read by the thread; lives until it is joined
    void* handle_ = nullptr;      // the thread's HANDLE, closed once joined
#else
    std::thread thread_;
#endif
};

}  // namespace doz::test
