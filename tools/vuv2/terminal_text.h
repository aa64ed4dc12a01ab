// Text for the terminal: the library's messages and the archives' element
// names are CP932 bytes; a UTF-8 terminal gets them converted, any other
// terminal gets them as they are. Either way, control characters are shown
// escaped ("\n", "\x1b"), and on a UTF-8 terminal so is every byte that is
// not part of a valid character ("\x83"), so one bad byte never garbles the
// rest of a line.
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
    // CP932 text as the terminal shows it.
    std::string Show(std::string_view cp932) const;

private:
    bool utf8_ = false;
};

// UTF-8 text (paths of this system, the tool's own messages) made safe for a
// terminal: valid characters stay, control characters and bytes that are not
// valid UTF-8 are shown escaped.
std::string ShowUtf8(std::string_view text);

// CP932 text as UTF-8 for JSON: a byte that does not convert becomes U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// A JSON string literal for any bytes: valid UTF-8 stays, a byte that is not
// becomes U+FFFD, control characters and quotes are escaped.
std::string JsonString(std::string_view text);

// The length of the valid UTF-8 character at the start of `text`; 0 when
// there is none.
std::size_t Utf8CharacterLength(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace vuv2
