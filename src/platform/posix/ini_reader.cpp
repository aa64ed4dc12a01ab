#include "platform/posix/ini_reader.h"

namespace doz::platform::posix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

unsigned char FoldAscii(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Names compare with ASCII letters folded, except the trail byte of a CP932
// double-byte character. The lead bytes are compared exactly, so both names
// step through their characters in lockstep.
bool NamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto byteA = static_cast<unsigned char>(a[i]);
        const auto byteB = static_cast<unsigned char>(b[i]);
        if (IsCp932LeadByte(byteA) && i + 1 < a.size()) {
            if (byteA != byteB || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(byteA) != FoldAscii(byteB)) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string CutToLimit(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return std::string(text.substr(0, kProfileValueLimit));
}

// Splits the text into lines one at a time.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line) {
        if (done_) return false;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
            done_ = rest_.empty();
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = rest_.empty();
};

}  // namespace

std::string ProfileFallback(std::string_view fallback) {
    const std::size_t nul = fallback.find('\0');
    if (nul != std::string_view::npos) fallback = fallback.substr(0, nul);
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    return CutToLimit(fallback);
}

std::string LookUpProfileString(std::string_view fileBytes, std::string_view section,
                                std::string_view key, std::string_view fallback) {
    LineReader lines(fileBytes);
    bool inSection = false;
    std::string_view line;
    while (lines.Next(line)) {
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            // The section asked for has ended: only its first occurrence counts.
            if (inSection) break;
            inSection = NamesMatch(TrimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!NamesMatch(TrimBlanks(line.substr(0, equals)), key)) continue;
        return CutToLimit(Unquote(TrimBlanks(line.substr(equals + 1))));
    }
    return ProfileFallback(fallback);
}

}  // namespace doz::platform::posix
