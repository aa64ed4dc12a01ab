#include "support/recording/recording_windowing.h"

#include <cstdio>
#include <string>

namespace doz::platform {

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(value));
    return text;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

}  // namespace

std::uint16_t RecordingWindowing::RegisterClass(const char* name, std::uint32_t style,
                                                WindowProcedure procedure) {
    log_.Record("RegisterClass " + std::string(name) + " style=" + Hex(style));
    return inner_.RegisterClass(name, style, procedure);
}

bool RecordingWindowing::UnregisterClass(const char* name) {
    log_.Record("UnregisterClass " + std::string(name));
    return inner_.UnregisterClass(name);
}

WindowHandle RecordingWindowing::CreateWindowEx(std::uint32_t exStyle, const char* className,
                                                const char* title, std::uint32_t style,
                                                std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height, WindowHandle parent,
                                                void* param) {
    log_.Record("CreateWindowEx ex=" + Hex(exStyle) + " " + className + " title=\"" +
                (title != nullptr ? title : "(null)") + "\" style=" + Hex(style) + " " + Number(x) +
                "," + Number(y) + " " + Number(width) + "x" + Number(height) +
                (parent == kNoWindow ? " no-parent" : " parent"));
    if (log_.Injected("CreateWindowEx")) return kNoWindow;
    return inner_.CreateWindowEx(exStyle, className, title, style, x, y, width, height, parent,
                                 param);
}

bool RecordingWindowing::DestroyWindow(WindowHandle window) {
    log_.Record("DestroyWindow");
    return inner_.DestroyWindow(window);
}

bool RecordingWindowing::SetWindowPos(WindowHandle window, WindowHandle insertAfter,
                                      std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height, std::uint32_t flags) {
    log_.Record("SetWindowPos " + std::string(insertAfter == kNoWindow ? "no-insert-after " : "") +
                Number(x) + "," + Number(y) + " " + Number(width) + "x" + Number(height) +
                " flags=" + Number(flags));
    return inner_.SetWindowPos(window, insertAfter, x, y, width, height, flags);
}

WindowHandle RecordingWindowing::GetParent(WindowHandle window) {
    log_.Record("GetParent");
    return inner_.GetParent(window);
}

bool RecordingWindowing::ClientToScreen(WindowHandle window, ScreenPoint& point) {
    log_.Record("ClientToScreen " + Number(point.x) + "," + Number(point.y));
    return inner_.ClientToScreen(window, point);
}

bool RecordingWindowing::ScreenToClient(WindowHandle window, ScreenPoint& point) {
    log_.Record("ScreenToClient " + Number(point.x) + "," + Number(point.y));
    return inner_.ScreenToClient(window, point);
}

std::intptr_t RecordingWindowing::SendMessage(WindowHandle window, std::uint32_t message,
                                              std::uintptr_t wParam, std::intptr_t lParam) {
    log_.Record("SendMessage " + Hex(message) + " " + Hex(std::uint32_t(wParam)) + " " +
                Hex(std::uint32_t(lParam)));
    return inner_.SendMessage(window, message, wParam, lParam);
}

bool RecordingWindowing::PostMessage(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam) {
    log_.Record("PostMessage " + Hex(message));
    return inner_.PostMessage(window, message, wParam, lParam);
}

bool RecordingWindowing::PeekMessage(WindowMessage& message, std::uint32_t removeFlags) {
    const bool found = inner_.PeekMessage(message, removeFlags);
    log_.Record("PeekMessage " + std::string(found ? Hex(message.message) : "none"));
    return found;
}

std::int32_t RecordingWindowing::GetMessage(WindowMessage& message) {
    const std::int32_t result = inner_.GetMessage(message);
    log_.Record("GetMessage " + Hex(message.message));
    return result;
}

bool RecordingWindowing::TranslateMessage(const WindowMessage& message) {
    log_.Record("TranslateMessage " + Hex(message.message));
    return inner_.TranslateMessage(message);
}

std::intptr_t RecordingWindowing::DispatchMessage(const WindowMessage& message) {
    log_.Record("DispatchMessage " + Hex(message.message));
    return inner_.DispatchMessage(message);
}

void RecordingWindowing::PostQuitMessage(std::int32_t exitCode) {
    log_.Record("PostQuitMessage " + Number(exitCode));
    inner_.PostQuitMessage(exitCode);
}

EventHandle RecordingThreading::CreateEvent(bool manualReset, bool initiallySignalled) {
    log_.Record(std::string("CreateEvent ") + (manualReset ? "manual" : "auto") +
                (initiallySignalled ? " signalled" : " reset"));
    if (log_.Injected("CreateEvent")) return kNoEvent;
    return inner_.CreateEvent(manualReset, initiallySignalled);
}

bool RecordingThreading::SetEvent(EventHandle event) {
    log_.Record("SetEvent");
    return inner_.SetEvent(event);
}

bool RecordingThreading::ResetEvent(EventHandle event) {
    log_.Record("ResetEvent");
    return inner_.ResetEvent(event);
}

bool RecordingThreading::CloseEvent(EventHandle event) {
    log_.Record("CloseEvent");
    return inner_.CloseEvent(event);
}

std::uint32_t RecordingThreading::WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) {
    log_.Record("WaitForSingleObject " +
                (timeoutMs == kInfinite ? std::string("INFINITE") : Number(timeoutMs)));
    return inner_.WaitForSingleObject(event, timeoutMs);
}

std::uint32_t RecordingThreading::MsgWaitForEvent(EventHandle event, std::uint32_t timeoutMs,
                                                  std::uint32_t wakeMask) {
    log_.Record("MsgWaitForEvent " +
                (timeoutMs == kInfinite ? std::string("INFINITE") : Number(timeoutMs)) + " " +
                Hex(wakeMask));
    return inner_.MsgWaitForEvent(event, timeoutMs, wakeMask);
}

void RecordingThreading::Sleep(std::uint32_t milliseconds) {
    log_.Record("Sleep " + Number(milliseconds));
    inner_.Sleep(milliseconds);
}

}  // namespace doz::platform
