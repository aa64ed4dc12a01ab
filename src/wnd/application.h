// The library's application object: it remembers the thread that loaded the
// library, and offers the message pump and the idle processing that the wave
// player's wait drives on that thread.
#pragma once

#include <cstdint>

#include "platform/threading.h"
#include "platform/windowing.h"

namespace doz::wnd {

class Application {
public:
    // Records the calling thread as the loading thread.
    Application(platform::Windowing& windowing, platform::Threading& threading);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    std::uint32_t LoadingThreadId() const { return loadingThread_; }
    bool OnLoadingThread();

    // Takes the next message of the calling thread (waiting for one), gives
    // PreTranslateMessage a look at it, translates and dispatches it.
    // 1 after a dispatched message, 0 for the quit message, -1 when no
    // message could be taken.
    std::int32_t PumpMessage();
    // True when the message was handled here and must not be dispatched.
    virtual bool PreTranslateMessage(const platform::WindowMessage& message);
    // Idle processing, called with the counts 0, 1, 2, ... while the queue is
    // empty; true while there is more work to do.
    virtual bool OnIdle(std::int32_t count);

    platform::Windowing& Windowing() { return windowing_; }
    platform::Threading& Threading() { return threading_; }

private:
    platform::Windowing& windowing_;
    platform::Threading& threading_;
    std::uint32_t loadingThread_;
};

// The process-wide application object over the default services, made the
// first time it is asked for: the exports ask for it while the library is
// loaded, so it records the loading thread.
Application& TheApplication();

}  // namespace doz::wnd
