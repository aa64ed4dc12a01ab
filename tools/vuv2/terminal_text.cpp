#include "terminal_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vuv2 {
namespace {

struct IconvCloser {
    void operator()(iconv_t* descriptor) const {
        iconv_close(*descriptor);
        delete descriptor;
    }
};
using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle OpenIconv(const char* from, const char* to) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return IconvHandle(new iconv_t(descriptor));
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendEscaped(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(byte));
    out += escaped;
}

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to) {
    IconvHandle handle = OpenIconv(from, to);
    if (!handle) return std::nullopt;
    std::vector<char> input(text.begin(), text.end());
    std::string output;
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::vector<char> chunk(256);
    while (inLeft > 0) {
        char* out = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t result = iconv(*handle, &in, &inLeft, &out, &outLeft);
        output.append(chunk.data(), chunk.size() - outLeft);
        if (result == std::size_t(-1) && errno != E2BIG) return std::nullopt;
    }
    char* out = chunk.data();
    std::size_t outLeft = chunk.size();
    if (iconv(*handle, nullptr, nullptr, &out, &outLeft) == std::size_t(-1)) return std::nullopt;
    output.append(chunk.data(), chunk.size() - outLeft);
    return output;
}

TerminalText TerminalText::FromLocale() {
    const char* codeset = nl_langinfo(CODESET);
    return TerminalText(codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0);
}

std::string TerminalText::Show(std::string_view cp932) const {
    std::string out;
    std::size_t i = 0;
    while (i < cp932.size()) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x80) {
            if (IsControl(byte)) {
                AppendEscaped(out, byte);
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = IsCp932LeadByte(byte) ? 2 : 1;
        if (i + length <= cp932.size()) {
            const std::string_view character = cp932.substr(i, length);
            if (auto converted = ConvertText(character, "CP932", "UTF-8")) {
                out += utf8_ ? *converted : std::string(character);
                i += length;
                continue;
            }
        }
        // Not a CP932 character: a UTF-8 terminal gets the byte escaped, any
        // other terminal the byte itself, as it gets all CP932 text.
        if (utf8_) {
            AppendEscaped(out, byte);
        } else {
            out += char(byte);
        }
        ++i;
    }
    return out;
}

std::size_t Utf8CharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ShowUtf8(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0 || (length == 1 && IsControl(byte))) {
            AppendEscaped(out, byte);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    if (auto whole = ConvertText(cp932, "CP932", "UTF-8")) return *whole;
    std::string output;
    std::size_t i = 0;
    // Converts the character at i (two bytes, else one); false when neither does.
    auto convertOne = [&]() {
        for (std::size_t length : {std::size_t{2}, std::size_t{1}}) {
            if (i + length > cp932.size()) continue;
            if (auto piece = ConvertText(cp932.substr(i, length), "CP932", "UTF-8")) {
                output += *piece;
                i += length;
                return true;
            }
        }
        return false;
    };
    while (i < cp932.size()) {
        if (!convertOne()) {
            output += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
        }
    }
    return output;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else if (length == 1 && IsControl(byte)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
            out += escaped;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out + "\"";
}

}  // namespace vuv2
