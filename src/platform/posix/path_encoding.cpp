#include "platform/posix/path_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace doz::platform::posix {
namespace {

// Owns a conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(::iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (Valid()) ::iconv_close(descriptor_);
    }

    // The whole of `text` converted; nullopt at the first invalid or
    // unconvertible sequence, or at a sequence cut by the end of the text.
    std::optional<std::string> Convert(std::string_view text) {
        if (!Valid()) return std::nullopt;
        std::string out(text.size() * 3 + 4, '\0');  // UTF-8 takes at most 3 bytes per CP932 byte
        char* in = const_cast<char*>(text.data());     // iconv does not write through it
        std::size_t inLeft = text.size();
        char* next = out.data();
        std::size_t outLeft = out.size();
        if (::iconv(descriptor_, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    bool Valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t descriptor_;
};

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// ASCII is the same in both (CP932 0x5C is "\" and 0x7E "~", as in the
// system's own tables), so it needs no converter.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932)) return std::string(cp932);
    return Converter("UTF-8", "CP932").Convert(cp932);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return Converter("CP932", "UTF-8").Convert(utf8);
}

std::string LogicPathOf(std::string_view systemPath) {
    std::optional<std::string> cp932 = Utf8ToCp932(systemPath);
    return cp932 ? std::move(*cp932) : std::string(systemPath);
}

}  // namespace doz::platform::posix
