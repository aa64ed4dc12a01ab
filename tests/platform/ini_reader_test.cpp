// The INI lookup as a pure function: odd input never breaks it.
#include "platform/posix/ini_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace doz::platform::posix {
namespace {

// Bytes drawn from those that steer the parser, from a fixed sequence.
std::string ScrambledText(std::uint32_t seed, std::size_t length) {
    static constexpr char kAlphabet[] = "[]=;\r\n \t\"'PathScenario\x83\x5c\x81\x00\xff";
    std::string text(length, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        c = kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)];
    }
    return text;
}

TEST(IniReader, ScrambledInputNeverYieldsMoreThan255Bytes) {
    const std::string longFallback(400, 'f');
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        const std::string text = ScrambledText(seed, seed % 700);
        for (const char* section : {"Path", "path", "", "["}) {
            const std::string value = LookUpProfileString(text, section, "Scenario", longFallback);
            ASSERT_LE(value.size(), kProfileValueLimit) << "seed " << seed;
        }
    }
}

TEST(IniReader, EveryPrefixOfAFileIsHandled) {
    const std::string text =
        "; startup\r\n[Path]\r\nScenario = \"C:\\GAME\\SCO\"\r\nBitmap='BMP'\r\n[Extention]\r\n"
        "Bitmap=\r\n";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string prefix = text.substr(0, length);
        const std::string value = LookUpProfileString(prefix, "Path", "Scenario", "!");
        // The value is the fallback until the whole line is there, then the
        // line's value, or a part of it while its closing quote is missing.
        EXPECT_TRUE(value == "!" || value == "C:\\GAME\\SCO" ||
                    std::string("\"C:\\GAME\\SCO\"").starts_with(value))
            << "length " << length << ": " << value;
    }
    EXPECT_EQ(LookUpProfileString(text, "Path", "Scenario", "!"), "C:\\GAME\\SCO");
    EXPECT_EQ(LookUpProfileString(text, "Path", "Bitmap", "!"), "BMP");
    EXPECT_EQ(LookUpProfileString(text, "Extention", "Bitmap", "bmp"), "");
}

TEST(IniReader, HugeSingleLine) {
    const std::string text = "[Path]\nScenario=" + std::string(8u << 20, 'x');
    EXPECT_EQ(LookUpProfileString(text, "Path", "Scenario", "!"), std::string(255, 'x'));
    EXPECT_EQ(LookUpProfileString(std::string(8u << 20, '['), "Path", "Scenario", "!"), "!");
}

TEST(IniReader, FallbackWithNulEndsThere) {
    using namespace std::string_view_literals;
    EXPECT_EQ(LookUpProfileString("", "Path", "Scenario", "ab\0cd"sv), "ab");
    EXPECT_EQ(ProfileFallback("  "), "");
    EXPECT_EQ(ProfileFallback(" a \t "), " a \t");
}

}  // namespace
}  // namespace doz::platform::posix
