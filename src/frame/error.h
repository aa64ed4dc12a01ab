// The one way the library reports failures: a formatted text raised as an
// Error and turned into the last-error text by the export frame.
#pragma once

#include <string>

#include "frame/cp932.h"

namespace doz::frame {

// Size of the formatting buffer; longer texts are cut to kMessageBufferSize - 1 bytes.
inline constexpr std::size_t kMessageBufferSize = 1024;

// An error that carries nothing but its CP932 text.
class Error {
public:
    explicit Error(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Formats `format` printf-style into a 1,024-byte buffer and raises an Error
// with the result. A text that does not fit is cut at 1,023 bytes.
[[noreturn]] void ThrowError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

namespace detail {

// ThrowError for a format that the compiler has already checked in its UTF-8
// form (see DOZ_RAISE); the CP932 form is no literal, so it carries no check.
[[noreturn]] void ThrowCheckedMessage(const char* cp932Format, ...);

// Never defined and never called: it appears only in an unevaluated operand,
// where the compiler checks a message's arguments against its UTF-8 literal.
int CheckMessageArguments(const char* utf8Format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace detail

}  // namespace doz::frame

// Raises the library message `message` (a UTF-8 literal, reported in CP932)
// formatted with the arguments that follow. The compiler checks the
// arguments against the literal, so a wrong or swapped argument does not
// build (-Wformat, an error with -Werror).
#define DOZ_RAISE(message, ...)                                                               \
    do {                                                                                      \
        static_cast<void>(                                                                    \
            sizeof(::doz::frame::detail::CheckMessageArguments(message __VA_OPT__(, ) __VA_ARGS__))); \
        ::doz::frame::detail::ThrowCheckedMessage(CP932(message) __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)
