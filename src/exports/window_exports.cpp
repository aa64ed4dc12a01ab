// Native hosts only: the window, message and painting functions of
// doz2orar_win32.h over the library's window manager.
#include <cstdint>
#include <string_view>

#include "exports/native_handles.h"
#include "platform/posix/display/window_redraw.h"
#include "platform/posix/window/window_types.h"

namespace {

using doz::exports::ToHwnd;
using doz::exports::WindowOf;
using doz::exports::Windows;
namespace posix = doz::platform::posix;

// Class names only: an atom in place of the name is not offered.
bool IsName(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) > 0xFFFF; }

BOOL Result(bool ok) { return ok ? TRUE : FALSE; }

posix::Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT FromRect(const posix::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

MSG FromMessage(const posix::Message& m) {
    MSG out{};
    out.hwnd = ToHwnd(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    out.time = m.time;
    out.pt = {m.point.x, m.point.y};
    return out;
}

posix::Message ToMessage(const MSG& m) {
    return {WindowOf(m.hwnd), m.message, m.wParam, m.lParam, m.time, {m.pt.x, m.pt.y}};
}

// The window manager calls procedures with its own handle type, which has
// the representation of HWND.
posix::WindowProcedure ProcedureOf(WNDPROC procedure) {
    return reinterpret_cast<posix::WindowProcedure>(reinterpret_cast<void (*)()>(procedure));
}

// RECT and the window manager's Rect, both ways, around a call.
template <typename Call>
BOOL WithRect(LPRECT rect, Call call) {
    if (rect == nullptr) return FALSE;
    posix::Rect r;
    if (!call(r)) return FALSE;
    *rect = FromRect(r);
    return TRUE;
}

template <typename Call>
BOOL WithPoint(LPPOINT point, Call call) {
    if (point == nullptr) return FALSE;
    posix::Point p{point->x, point->y};
    if (!call(p)) return FALSE;
    *point = {p.x, p.y};
    return TRUE;
}

}  // namespace

extern "C" {

// Painting.

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_RedrawWindow(HWND window, const RECT* area, HRGN, UINT flags) {
    Windows();
    if (area == nullptr) return Result(posix::RedrawWindow(WindowOf(window), nullptr, flags));
    const posix::Rect r = ToRect(*area);
    return Result(posix::RedrawWindow(WindowOf(window), &r, flags));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
    posix::Rect r;
    const bool some = Windows().GetUpdateRect(WindowOf(window), &r, erase != FALSE);
    if (rect != nullptr) *rect = FromRect(r);
    return Result(some);
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ValidateRect(HWND window, const RECT* rect) {
    if (rect == nullptr) return Result(Windows().ValidateRect(WindowOf(window), nullptr));
    const posix::Rect r = ToRect(*rect);
    return Result(Windows().ValidateRect(WindowOf(window), &r));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (rect == nullptr) return Result(Windows().InvalidateRect(WindowOf(window), nullptr, erase != FALSE));
    const posix::Rect r = ToRect(*rect);
    return Result(Windows().InvalidateRect(WindowOf(window), &r, erase != FALSE));
}

DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    if (paint == nullptr) return nullptr;
    const HDC dc = doz::exports::ToHdc(doz::exports::Engine().GetDC(doz::exports::DisplayWindowOf(window)));
    if (dc == nullptr) return nullptr;
    posix::Rect update;
    Windows().GetUpdateRect(WindowOf(window), &update, false);
    Windows().ValidateRect(WindowOf(window), nullptr);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->fErase = Result(!update.IsEmpty());
    paint->rcPaint = FromRect(update);
    return dc;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    doz::exports::Engine().ReleaseDC(doz::exports::DisplayWindowOf(window), doz::exports::DcOf(paint->hdc));
    return TRUE;
}

// Classes and windows.

DOZ2ORAR_API ATOM DOZ2ORAR_CALL doz_RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || !IsName(windowClass->lpszClassName)) return 0;
    posix::WindowClass c;
    c.style = windowClass->style;
    c.procedure = ProcedureOf(windowClass->lpfnWndProc);
    c.instance = reinterpret_cast<std::uintptr_t>(windowClass->hInstance);
    c.name = windowClass->lpszClassName;
    return Windows().RegisterClass(c);
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_UnregisterClassA(LPCSTR className, HINSTANCE) {
    return Result(IsName(className) && Windows().UnregisterClass(className));
}

DOZ2ORAR_API HWND DOZ2ORAR_CALL doz_CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style,
                                                   int x, int y, int width, int height, HWND parent, HMENU menu,
                                                   HINSTANCE instance, LPVOID param) {
    if (!IsName(className)) return nullptr;
    return ToHwnd(Windows().CreateWindowEx(exStyle, className, title, style, x, y, width, height, WindowOf(parent),
                                           reinterpret_cast<std::uintptr_t>(menu),
                                           reinterpret_cast<std::uintptr_t>(instance), param));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DestroyWindow(HWND window) { return Result(Windows().DestroyWindow(WindowOf(window))); }

DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Windows().DefWindowProc(WindowOf(window), message, wParam, lParam);
}

// Messages.

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (message == nullptr) return -1;
    posix::Message m;
    const std::int32_t result = Windows().GetMessage(m, WindowOf(window), filterMin, filterMax);
    if (result != -1) *message = FromMessage(m);
    return result;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                                                 UINT remove) {
    if (message == nullptr) return FALSE;
    posix::Message m;
    if (!Windows().PeekMessage(m, WindowOf(window), filterMin, filterMax, remove)) return FALSE;
    *message = FromMessage(m);
    return TRUE;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_TranslateMessage(const MSG* message) {
    return Result(message != nullptr && Windows().TranslateMessage(ToMessage(*message)));
}

DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_DispatchMessageA(const MSG* message) {
    return message == nullptr ? 0 : Windows().DispatchMessage(ToMessage(*message));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Result(Windows().PostMessage(WindowOf(window), message, wParam, lParam));
}

DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Windows().SendMessage(WindowOf(window), message, wParam, lParam);
}

DOZ2ORAR_API void DOZ2ORAR_CALL doz_PostQuitMessage(int exitCode) { Windows().PostQuitMessage(exitCode); }

// Positions.

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                                                 UINT flags) {
    return Result(Windows().SetWindowPos(WindowOf(window), WindowOf(insertAfter), x, y, width, height, flags));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetClientRect(HWND window, LPRECT rect) {
    return WithRect(rect, [&](posix::Rect& r) { return Windows().GetClientRect(WindowOf(window), r); });
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetWindowRect(HWND window, LPRECT rect) {
    return WithRect(rect, [&](posix::Rect& r) { return Windows().GetWindowRect(WindowOf(window), r); });
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ClientToScreen(HWND window, LPPOINT point) {
    return WithPoint(point, [&](posix::Point& p) { return Windows().ClientToScreen(WindowOf(window), p); });
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ScreenToClient(HWND window, LPPOINT point) {
    return WithPoint(point, [&](posix::Point& p) { return Windows().ScreenToClient(WindowOf(window), p); });
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ShowWindow(HWND window, int command) {
    return Result(Windows().ShowWindow(WindowOf(window), command));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_IsWindow(HWND window) { return Result(Windows().IsWindow(WindowOf(window))); }

DOZ2ORAR_API HWND DOZ2ORAR_CALL doz_GetParent(HWND window) { return ToHwnd(Windows().GetParent(WindowOf(window))); }

}  // extern "C"
