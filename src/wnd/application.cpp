#include "wnd/application.h"

namespace doz::wnd {

Application::Application(platform::Windowing& windowing, platform::Threading& threading)
    : windowing_(windowing), threading_(threading), loadingThread_(threading.GetCurrentThreadId()) {}

bool Application::OnLoadingThread() { return threading_.GetCurrentThreadId() == loadingThread_; }

std::int32_t Application::PumpMessage() {
    platform::WindowMessage message;
    const std::int32_t got = windowing_.GetMessage(message);
    if (got <= 0) return got < 0 ? -1 : 0;
    if (!PreTranslateMessage(message)) {
        windowing_.TranslateMessage(message);
        windowing_.DispatchMessage(message);
    }
    return 1;
}

bool Application::PreTranslateMessage(const platform::WindowMessage&) { return false; }

// One round of housekeeping (count 0) and one that reports the end (count
// 1): the library keeps no temporary objects that idle time would free.
bool Application::OnIdle(std::int32_t count) { return count < 1; }

Application& TheApplication() {
    static Application application(platform::DefaultWindowing(), platform::DefaultThreading());
    return application;
}

}  // namespace doz::wnd
