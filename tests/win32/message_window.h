// A hidden top-level window made through the platform's windowing, which
// records every message its procedure receives, and a loop that serves the
// thread's messages until a condition holds. Needs an X display under Wine.
#pragma once

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/threading.h"
#include "platform/windowing.h"

namespace doz::test {

struct ReceivedMessage {
    platform::WindowHandle window{0};
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t tick = 0;  // GetTickCount when the procedure got it
};

class MessageWindow {
public:
    // Registers `className` (once per process) and makes a window of it with
    // `style`, under `parent` when one is given.
    explicit MessageWindow(const char* className = "DozTestWindow",
                           std::uint32_t style = platform::kStylePopup,
                           platform::WindowHandle parent = platform::kNoWindow,
                           std::int32_t x = 0, std::int32_t y = 0, std::int32_t width = 0,
                           std::int32_t height = 0)
        : windowing_(platform::DefaultWindowing()) {
        windowing_.RegisterClass(className, 0, &Procedure);  // fails harmlessly when registered
        handle_ = windowing_.CreateWindowEx(0, className, nullptr, style, x, y, width, height,
                                            parent, this);
    }
    ~MessageWindow() {
        if (handle_ != platform::kNoWindow) windowing_.DestroyWindow(handle_);
    }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    platform::WindowHandle Handle() const { return handle_; }
    const std::vector<ReceivedMessage>& Received() const { return received_; }
    // The messages of one number, in the order they came.
    std::vector<ReceivedMessage> Received(std::uint32_t message) const {
        std::vector<ReceivedMessage> found;
        for (const ReceivedMessage& m : received_)
            if (m.message == message) found.push_back(m);
        return found;
    }
    // What the procedure answers to messages it does not leave to
    // DefWindowProc (WM_USER and above).
    std::intptr_t answer = 0;

private:
    static std::intptr_t DOZ_PLATFORM_CALLBACK Procedure(platform::WindowHandle window,
                                                         std::uint32_t message,
                                                         std::uintptr_t wParam,
                                                         std::intptr_t lParam) {
        platform::Windowing& windowing = platform::DefaultWindowing();
        if (message == platform::kMessageNcCreate) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            windowing.SetWindowUserData(window,
                                        reinterpret_cast<std::intptr_t>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<MessageWindow*>(windowing.GetWindowUserData(window));
        if (self != nullptr) {
            self->received_.push_back(
                ReceivedMessage{window, message, wParam, lParam, GetTickCount()});
            if (message == platform::kMessageNcDestroy) windowing.SetWindowUserData(window, 0);
            if (message >= WM_USER) return self->answer;
        }
        return windowing.DefWindowProc(window, message, wParam, lParam);
    }

    platform::Windowing& windowing_;
    platform::WindowHandle handle_ = platform::kNoWindow;
    std::vector<ReceivedMessage> received_;
};

// Dispatches the calling thread's messages, waiting for more between them
// (MsgWaitForEvent on an event nobody signals), until `done` holds or
// `timeoutMs` have passed. Returns whether `done` held.
inline bool ServeMessagesUntil(const std::function<bool()>& done, std::uint32_t timeoutMs) {
    platform::Windowing& windowing = platform::DefaultWindowing();
    platform::Threading& threading = platform::DefaultThreading();
    const platform::EventHandle never = threading.CreateEvent(true, false);
    const DWORD start = GetTickCount();
    bool held = false;
    for (;;) {
        platform::WindowMessage message;
        while (windowing.PeekMessage(message, platform::kPeekRemove))
            windowing.DispatchMessage(message);
        if ((held = done())) break;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) break;
        threading.MsgWaitForEvent(never, timeoutMs - elapsed, platform::kQueueAllInput);
    }
    threading.CloseEvent(never);
    return held;
}

// Whether Wine has an X display to put windows on.
inline bool HasDisplay() { return GetEnvironmentVariableA("DISPLAY", nullptr, 0) != 0; }

inline constexpr const char kNeedsDisplay[] =
    "this test needs an X display (label window or wave; scripts/test-win32.sh runs it on Xvfb)";

}  // namespace doz::test
