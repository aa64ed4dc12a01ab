// Text for the terminal: the library's messages and the archives' element
// names are CP932 bytes; a UTF-8 terminal gets them converted, any other
// terminal gets them as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuv2 {

// Converts between code pages with iconv; nullopt when the text is not valid
// in the source code page or has no form in the target one.
std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to);

class TerminalText {
public:
    // `utf8Terminal`: whether the locale's character set is UTF-8.
    explicit TerminalText(bool utf8Terminal) : utf8_(utf8Terminal) {}
    // From the locale of the process (setlocale must have run).
    static TerminalText FromLocale();

    bool Utf8() const { return utf8_; }
    // CP932 text as the terminal shows it (raw when it cannot be converted).
    std::string Show(std::string_view cp932) const;
    // A name typed on the terminal as the archives spell it: UTF-8 becomes
    // CP932 when it can; anything else is taken as it is.
    std::string ToArchiveName(std::string_view typed) const;

private:
    bool utf8_ = false;
};

// CP932 text as UTF-8 for JSON: a byte that does not convert becomes U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

}  // namespace vuv2
