#include "frame/error.h"

#include <cstdarg>
#include <cstdio>

namespace doz::frame {
namespace {

// The text of `format` with `args`, cut at 1,023 bytes.
std::string FormatMessage(const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

std::string FormatMessage(const char* format, va_list args) {
    char buffer[kMessageBufferSize];
    // vsnprintf never writes past the buffer: a longer text is cut at 1,023 bytes.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) buffer[0] = '\0';
    return buffer;
}

}  // namespace

void ThrowError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatMessage(format, args);
    va_end(args);
    throw Error(std::move(text));
}

namespace detail {

// The caller's arguments were checked against the UTF-8 form of this format
// (DOZ_RAISE); the CP932 form has the same conversions in the same order.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
void ThrowCheckedMessage(const char* cp932Format, ...) {
    va_list args;
    va_start(args, cp932Format);
    std::string text = FormatMessage(cp932Format, args);
    va_end(args);
    throw Error(std::move(text));
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace detail

}  // namespace doz::frame
