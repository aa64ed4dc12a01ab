#include "terminal_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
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
    if (!utf8_) return std::string(cp932);
    return ConvertText(cp932, "CP932", "UTF-8").value_or(std::string(cp932));
}

std::string TerminalText::ToArchiveName(std::string_view typed) const {
    if (!utf8_) return std::string(typed);
    return ConvertText(typed, "UTF-8", "CP932").value_or(std::string(typed));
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

}  // namespace vuv2
