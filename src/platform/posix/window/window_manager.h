// The native window manager: window classes, windows, their positions and
// update areas, and one message queue per thread, behaving as the Win32
// user-interface services do.
//
// It is one object per process, as a window server is: window handles are
// valid in every thread, and any thread may post or send to a window of
// another. Every call may come from any thread. A window belongs to the
// thread that created it; its procedure only ever runs on that thread.
//
// Names follow Win32 without the ANSI suffix: strings are byte strings, as
// the A functions take them. Failures set the calling thread's last-error
// code (ThreadLastError) as Windows does.
//
// Where Windows leaves room, this manager:
// - has no non-client area: the client rectangle is the whole window, and
//   no WM_NCCALCSIZE, WM_GETMINMAXINFO or WM_WINDOWPOSCHANGING/CHANGED is
//   sent; frame styles are kept but draw nothing;
// - sends at creation WM_NCCREATE, WM_CREATE, then WM_SIZE and WM_MOVE, and
//   for a WS_VISIBLE window WM_SHOWWINDOW (TRUE) after them: the window is
//   made visible after WM_CREATE, as ShowWindow would. A failed WM_NCCREATE
//   is followed by WM_NCDESTROY; a WM_CREATE of -1 by WM_DESTROY and
//   WM_NCDESTROY. The last-error code is then left as the procedure left it;
// - requires a child window to be created on its parent's thread
//   (ERROR_ACCESS_DENIED otherwise), so that a window tree is destroyed on
//   one thread;
// - on DestroyWindow sends WM_DESTROY to the window and then to its
//   descendants, parents before children, then WM_NCDESTROY to the
//   descendants, children before parents, and last to the window itself;
//   each handle becomes invalid right after its WM_NCDESTROY, and messages
//   still posted to it are dropped. No WM_SHOWWINDOW is sent on the way. A
//   DestroyWindow on a window already being destroyed does nothing and
//   succeeds; one from another thread fails with ERROR_ACCESS_DENIED;
// - when a thread ends, destroys its windows without calling their
//   procedures (the thread can no longer run them), drops its messages,
//   answers 0 to messages still being sent to it, and forgets its queue
//   (PostThreadMessage to it then fails with ERROR_INVALID_THREAD_ID);
// - sends WM_SIZE (SIZE_RESTORED, width and height) when the size changes
//   and then WM_MOVE (client origin in parent or screen coordinates) when
//   the position changes; a size change of a visible window invalidates the
//   whole client area;
// - runs SetWindowPos and ShowWindow of another thread's window on its
//   owner's thread, as a sent message, so its messages come from there;
// - retrieves, after the sent messages are delivered: posted messages in
//   their order, then WM_QUIT when no posted message matches the filter
//   (whatever the filters), then WM_PAINT for the first visible window of
//   the thread (in creation order) with a non-empty update rectangle. A
//   window filter takes that window's messages only (not its children's);
//   kThreadMessagesOnly takes those posted with no window;
// - delivers sent messages while it waits in GetMessage, WaitMessage,
//   MsgWaitForMultipleObjects and SendMessage (the latter so that two
//   threads that send to each other do not deadlock);
// - TranslateMessage does nothing and returns false: there is no keyboard
//   whose keys it could turn into characters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/window/class_registry.h"
#include "platform/posix/window/thread_queue.h"
#include "platform/posix/window/waitable_event.h"
#include "platform/posix/window/window_observer.h"
#include "platform/posix/window/window_record.h"
#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

class WindowManager {
public:
    static WindowManager& Instance();

    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The display engine's seam; null removes it.
    void SetObserver(std::shared_ptr<WindowObserver> observer);

    // --- Classes (window_classes.cpp)
    // The class atom, or 0 (ERROR_CLASS_ALREADY_EXISTS, or
    // ERROR_INVALID_PARAMETER without name or procedure).
    std::uint16_t RegisterClass(const WindowClass& windowClass);
    // Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS
    // while windows of the class exist.
    bool UnregisterClass(std::string_view name);

    // --- Windows (window_lifetime.cpp, window_attributes.cpp)
    WindowHandle CreateWindowEx(std::uint32_t exStyle, std::string_view className,
                                const char* title, std::uint32_t style, std::int32_t x,
                                std::int32_t y, std::int32_t width, std::int32_t height,
                                WindowHandle parent, std::uintptr_t menu, std::uintptr_t instance,
                                void* param);
    bool DestroyWindow(WindowHandle window);
    // WM_NCCREATE: TRUE; WM_CLOSE: DestroyWindow; WM_PAINT: validates the
    // whole client area; anything else: 0.
    std::intptr_t DefWindowProc(WindowHandle window, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam);
    bool IsWindow(WindowHandle window) const;
    // The window and all its ancestors are shown.
    bool IsWindowVisible(WindowHandle window) const;
    // Whether the window was visible before; SW_HIDE hides, anything else shows.
    bool ShowWindow(WindowHandle window, std::int32_t command);
    WindowHandle GetParent(WindowHandle window) const;
    // The direct children, in creation order; empty for a window not there.
    std::vector<WindowHandle> GetChildren(WindowHandle window) const;
    ThreadId GetWindowThreadId(WindowHandle window) const;
    // GWLP_USERDATA, GWLP_WNDPROC and GWLP_ID can be read and written;
    // GWL_STYLE, GWL_EXSTYLE and GWLP_HWNDPARENT read. Others fail with
    // ERROR_INVALID_INDEX.
    std::intptr_t GetWindowLongPtr(WindowHandle window, std::int32_t index) const;
    std::intptr_t SetWindowLongPtr(WindowHandle window, std::int32_t index, std::intptr_t value);

    // --- Positions (window_positions.cpp)
    bool GetWindowRect(WindowHandle window, Rect& rect) const;  // screen coordinates
    bool GetClientRect(WindowHandle window, Rect& rect) const;  // (0, 0, width, height)
    // SWP_NOSIZE, SWP_NOMOVE, SWP_SHOWWINDOW and SWP_HIDEWINDOW are honoured;
    // there is no z-order, so `insertAfter` and the other flags are ignored.
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                      std::int32_t y, std::int32_t width, std::int32_t height,
                      std::uint32_t flags);
    bool MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, bool repaint);
    bool ClientToScreen(WindowHandle window, Point& point) const;
    bool ScreenToClient(WindowHandle window, Point& point) const;

    // --- Update area (window_paint.cpp); null rectangles mean the whole client.
    bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
    bool ValidateRect(WindowHandle window, const Rect* rect);
    // Whether there is something to paint; `rect` (may be null) receives it.
    bool GetUpdateRect(WindowHandle window, Rect* rect, bool erase) const;

    // --- Messages (message_posting.cpp, message_retrieval.cpp)
    // A window of 0 posts to the calling thread itself.
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam);
    bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam);
    // 0 for a window that is not (or no longer) there.
    std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam);
    void PostQuitMessage(std::int32_t exitCode);
    // 1, 0 on WM_QUIT, -1 for a filter window that is no window of this thread.
    std::int32_t GetMessage(Message& message, WindowHandle window, std::uint32_t filterMin,
                            std::uint32_t filterMax);
    bool PeekMessage(Message& message, WindowHandle window, std::uint32_t filterMin,
                     std::uint32_t filterMax, std::uint32_t removeFlags);
    std::intptr_t DispatchMessage(const Message& message);
    bool TranslateMessage(const Message& message);
    // Returns once new input (a posted message, a quit request, something to
    // paint) arrived since the thread last looked at its queue or waited.
    bool WaitMessage();
    // Waits for one of `events` (kWaitObject0 + its index), for new input as
    // WaitMessage does (kWaitObject0 + events.size()), or for `timeoutMs` to
    // pass (kWaitTimeout; kInfinite waits without limit). QS_ALLINPUT, any
    // one event.
    std::uint32_t MsgWaitForMultipleObjects(std::span<WaitableEvent* const> events,
                                            std::uint32_t timeoutMs);

private:
    WindowManager() = default;
    friend class ThreadQueueOwner;

    using Lock = std::unique_lock<std::mutex>;
    struct Filter {
        WindowHandle window;
        std::uint32_t min;
        std::uint32_t max;
    };

    // The calling thread's queue, made on first use. Call without the lock.
    std::shared_ptr<ThreadQueue> CurrentQueue();
    void ThreadEnded(const std::shared_ptr<ThreadQueue>& queue);

    WindowRecord* Find(WindowHandle window) const;
    // Find, and when the window is not there the thread's last error becomes
    // ERROR_INVALID_WINDOW_HANDLE.
    WindowRecord* FindOrRefuse(WindowHandle window) const;
    bool VisibleLocked(const WindowRecord& window) const;
    Point ScreenOriginLocked(const WindowRecord& window) const;
    std::shared_ptr<WindowObserver> Observer() const;

    // Calls the window's procedure on this thread; 0 when it is gone.
    std::intptr_t CallProcedure(WindowHandle window, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam);
    // Runs `work` on the thread that owns `window` and returns its result:
    // here and now when that is the calling thread, as a sent message
    // otherwise. Fails with ERROR_INVALID_WINDOW_HANDLE (returning 0).
    std::intptr_t RunOnOwner(WindowHandle window, std::function<std::intptr_t()> work);
    // Runs the first work other threads sent to `queue`; false when none.
    bool RunOneSent(Lock& lock, ThreadQueue& queue);

    void DestroyTree(const std::vector<WindowHandle>& tree);
    void Forget(WindowHandle window);
    bool SetWindowPosHere(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, std::uint32_t flags);
    bool ShowWindowHere(WindowHandle window, bool show);
    void InvalidateLocked(WindowRecord& window, const Rect* rect);

    bool PostLocked(ThreadQueue& queue, const Message& message);
    static bool Matches(const Message& message, const Filter& filter);
    std::optional<Message> TakeLocked(ThreadQueue& queue, const Filter& filter, bool remove);
    // Checks the window filter of GetMessage and PeekMessage: 0,
    // kThreadMessagesOnly or a window of the calling thread.
    bool FilterValid(WindowHandle window);
    std::optional<Message> Retrieve(const Filter& filter, bool remove, bool wait);

    mutable std::mutex mutex_;
    ClassRegistry classes_;
    std::unordered_map<WindowHandle, std::unique_ptr<WindowRecord>> windows_;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue>> threads_;
    WindowHandle nextHandle_ = 0x10010;
    std::shared_ptr<WindowObserver> observer_;
};

}  // namespace doz::platform::posix
