// What the window manager's tests share: a log of the messages window
// procedures receive, and a fixture that gives each test its own window
// class and leaves nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/posix/window/thread_id.h"
#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix::test {

struct Received {
    WindowHandle hwnd = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    ThreadId thread = 0;
    friend bool operator==(const Received& a, const Received& b) {
        return a.hwnd == b.hwnd && a.message == b.message;
    }
};

inline void PrintTo(const Received& r, std::ostream* os) {
    *os << "{hwnd " << r.hwnd << ", message 0x" << std::hex << r.message << std::dec << "}";
}

class MessageLog {
public:
    void Add(const Received& received) {
        std::lock_guard lock(mutex_);
        entries_.push_back(received);
    }
    std::vector<Received> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The messages of one window, in order.
    std::vector<std::uint32_t> MessagesOf(WindowHandle hwnd) const {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> messages;
        for (const auto& entry : entries_) {
            if (entry.hwnd == hwnd) messages.push_back(entry.message);
        }
        return messages;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Received> entries_;
};

inline MessageLog& Log() {
    static MessageLog log;
    return log;
}

inline WindowManager& Manager() { return WindowManager::Instance(); }

inline std::intptr_t Record(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    Log().Add({hwnd, message, wParam, lParam, CurrentThreadId()});
    return 0;
}

// Records every message and gives it the default handling.
inline std::intptr_t RecordingProcedure(WindowHandle hwnd, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam) {
    Record(hwnd, message, wParam, lParam);
    return Manager().DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        className_ = "DozWindowTest" + std::to_string(++serial);
        RegisterWith(RecordingProcedure);
        Drain();
        Log().Clear();
    }

    void TearDown() override {
        for (WindowHandle hwnd : made_) {
            if (Manager().IsWindow(hwnd)) Manager().DestroyWindow(hwnd);
        }
        for (const auto& name : classes_) Manager().UnregisterClass(name);
        Drain();
    }

    // Registers the fixture's class (or, with a suffix, another one).
    std::string RegisterWith(WindowProcedure procedure, const std::string& suffix = "") {
        WindowClass windowClass;
        windowClass.name = className_ + suffix;
        windowClass.procedure = procedure;
        EXPECT_NE(Manager().RegisterClass(windowClass), 0);
        classes_.push_back(windowClass.name);
        return windowClass.name;
    }

    WindowHandle Make(std::uint32_t style, Rect bounds, WindowHandle parent = 0,
                      const std::string& suffix = "", void* param = nullptr) {
        const WindowHandle hwnd = Manager().CreateWindowEx(
            0, className_ + suffix, "test", style, bounds.left, bounds.top, bounds.Width(),
            bounds.Height(), parent, 0, 0, param);
        if (hwnd) made_.push_back(hwnd);
        return hwnd;
    }

    // Takes every message left in the calling thread's queue, quit included.
    static void Drain() {
        Message message;
        while (Manager().PeekMessage(message, 0, 0, 0, kPmRemove)) {
            if (message.message == wm::kPaint) Manager().ValidateRect(message.hwnd, nullptr);
        }
    }

    std::string className_;

private:
    std::vector<std::string> classes_;
    std::vector<WindowHandle> made_;
};

}  // namespace doz::platform::posix::test
