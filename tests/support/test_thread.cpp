#include "support/test_thread.h"

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace doz::test {

#ifdef _WIN32

namespace {

DWORD WINAPI RunBody(LPVOID body) noexcept {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

}  // namespace

TestThread::TestThread(std::function<void()> body) : body_(std::move(body)) {
    DWORD id = 0;  // the Windows 95 family wants somewhere to put it
    handle_ = CreateThread(nullptr, 0, RunBody, &body_, 0, &id);
    if (handle_ == nullptr) throw std::runtime_error("CreateThread failed");
}

TestThread::~TestThread() { join(); }

void TestThread::join() {
    if (handle_ == nullptr) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

#else

TestThread::TestThread(std::function<void()> body) : thread_(std::move(body)) {}

TestThread::~TestThread() { join(); }

void TestThread::join() {
    if (thread_.joinable()) thread_.join();
}

#endif

}  // namespace doz::test
