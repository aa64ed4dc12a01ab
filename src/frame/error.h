// The one way the library reports failures: a formatted text raised as an
// Error and turned into the last-error text by the export frame.
#pragma once

#include <string>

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

}  // namespace doz::frame
