// System::ReadProfileString: the GetPrivateProfileStringA contract that
// the startup file relies on.
#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "support/temp_dir.h"

namespace doz::platform {
namespace {

using test::TempDir;

#ifdef _WIN32
constexpr bool kPosixBackend = false;
#else
constexpr bool kPosixBackend = true;
#endif

struct ProfileCase {
    const char* name;
    std::string fileText;
    const char* section;
    const char* key;
    const char* fallback;
    std::string expected;
    // Fine points that only this library's own reader is known to decide
    // this way.
    bool posixOnly = false;
};

class ProfileStringTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileStringTest, ReadsTheValue) {
    const ProfileCase& c = GetParam();
    if (c.posixOnly && !kPosixBackend) GTEST_SKIP() << "decided by the POSIX backend's reader";
    TempDir dir;
    const std::string path = dir.WriteText("startup.ini", c.fileText);
    EXPECT_EQ(DefaultServices().system.ReadProfileString(c.section, c.key, c.fallback, path), c.expected);
}

using namespace std::string_literals;

const std::string kLongValue(300, 'v');
const std::string kLongLine = "Junk=" + std::string(100000, 'j');

INSTANTIATE_TEST_SUITE_P(
    Platform, ProfileStringTest,
    ::testing::Values(
        // Line ends.
        ProfileCase{"CrLfLines", "[Path]\r\nScenario=SCO\r\nBitmap=BMP\r\n", "Path", "Scenario",
                    "!", "SCO"},
        ProfileCase{"LfLines", "[Path]\nScenario=SCO\nBitmap=BMP\n", "Path", "Bitmap", "!", "BMP"},
        ProfileCase{"NoLineEndAtTheEnd", "[Path]\r\nScenario=SCO", "Path", "Scenario", "!", "SCO"},
        ProfileCase{"CrBeforeTheEnd", "[Path]\r\nScenario=SCO\r", "Path", "Scenario", "!", "SCO"},
        ProfileCase{"BlankLinesBetween", "\r\n[Path]\r\n\r\n  \t\r\nScenario=SCO\r\n", "Path",
                    "Scenario", "!", "SCO"},
        ProfileCase{"LoneCrIsPartOfTheLine", "[Path]\nScenario=a\rb\n", "Path", "Scenario", "!",
                    "a\rb", true},
        // Names.
        ProfileCase{"SectionNameIgnoresCase", "[PATH]\nScenario=SCO\n", "Path", "Scenario", "!",
                    "SCO"},
        ProfileCase{"KeyNameIgnoresCase", "[Path]\nSCENARIO=SCO\n", "path", "scenario", "!", "SCO"},
        ProfileCase{"SectionSpelledDifferently", "[Extension]\nBitmap=png\n", "Extention", "Bitmap",
                    "bmp", "bmp"},
        ProfileCase{"KeyInAnotherSection", "[Extention]\nScenario=txt\n[Path]\nBitmap=B\n", "Path",
                    "Scenario", "!", "!"},
        ProfileCase{"KeyBeforeAnySection", "Scenario=SCO\n[Path]\nBitmap=B\n", "Path", "Scenario",
                    "!", "!"},
        ProfileCase{"MissingSection", "[Other]\nScenario=SCO\n", "Path", "Scenario", "!", "!"},
        ProfileCase{"IndentedSectionHeader", "  \t[Path]\nScenario=SCO\n", "Path", "Scenario", "!",
                    "SCO"},
        ProfileCase{"BlanksInsideTheBrackets", "[ Path ]\nScenario=SCO\n", "Path", "Scenario", "!",
                    "SCO", true},
        ProfileCase{"TextAfterTheBracket", "[Path] trailing\nScenario=SCO\n", "Path", "Scenario",
                    "!", "SCO", true},
        ProfileCase{"Cp932TrailByteIsNotFolded", "[\x83\x41]\nScenario=SCO\n", "\x83\x61",
                    "Scenario", "!", "!", true},
        ProfileCase{"Cp932SectionName", "[\x83\x41]\nScenario=SCO\n", "\x83\x41", "Scenario", "!",
                    "SCO"},
        // Blanks and quotes.
        ProfileCase{"BlanksAroundEqualsAndValue", "[Path]\n  Scenario \t=\t SCO dir \t\n", "Path",
                    "Scenario", "!", "SCO dir"},
        ProfileCase{"EmptyValueIsNotTheDefault", "[Extention]\nBitmap=\n", "Extention", "Bitmap",
                    "bmp", ""},
        ProfileCase{"BlankValueIsEmpty", "[Extention]\nBitmap=  \t\n", "Extention", "Bitmap", "bmp",
                    ""},
        ProfileCase{"DoubleQuotesRemoved", "[Path]\nScenario=\"  C:\\GAME  \"\n", "Path",
                    "Scenario", "!", "  C:\\GAME  "},
        ProfileCase{"SingleQuotesRemoved", "[Path]\nScenario='SCO'\n", "Path", "Scenario", "!",
                    "SCO"},
        ProfileCase{"QuotesAfterBlanksRemoved", "[Path]\nScenario = \"SCO\" \n", "Path", "Scenario",
                    "!", "SCO"},
        ProfileCase{"EmptyQuotes", "[Path]\nScenario=\"\"\n", "Path", "Scenario", "!", ""},
        ProfileCase{"UnmatchedQuoteKept", "[Path]\nScenario=\"SCO\n", "Path", "Scenario", "!",
                    "\"SCO"},
        ProfileCase{"MixedQuotesKept", "[Path]\nScenario=\"SCO'\n", "Path", "Scenario", "!",
                    "\"SCO'"},
        ProfileCase{"LoneQuoteKept", "[Path]\nScenario=\"\n", "Path", "Scenario", "!", "\""},
        ProfileCase{"InnerQuotesKept", "[Path]\nScenario=a\"b\"c\n", "Path", "Scenario", "!",
                    "a\"b\"c"},
        ProfileCase{"EqualsInsideTheValue", "[Path]\nScenario=a=b\n", "Path", "Scenario", "!",
                    "a=b"},
        ProfileCase{"Cp932ValueWithBackslashTrailByte",
                    "[Path]\nScenario=\x83\x5c\x83\x74\x83\x67\\\n", "Path", "Scenario", "!",
                    "\x83\x5c\x83\x74\x83\x67\\"},
        // Comments.
        // (Asking for the key ";Scenario" shows whether the line was read as a key.)
        // Wine reads a ";" line as a key when asked for it by name.
        ProfileCase{"CommentLineIsNoKey", "[Path]\n;Scenario=X\n", "Path", ";Scenario", "!", "!",
                    true},
        ProfileCase{"IndentedCommentLineIsNoKey", "[Path]\n \t;Scenario=X\n", "Path", ";Scenario",
                    "!", "!", true},
        ProfileCase{"CommentLineBetweenKeys", "[Path]\n;Scenario=X\nScenario=Y\n", "Path",
                    "Scenario", "!", "Y"},
        ProfileCase{"SemicolonAfterTheValueKept", "[Path]\nScenario=SCO ; note\n", "Path",
                    "Scenario", "!", "SCO ; note"},
        ProfileCase{"HashIsNoComment", "[Path]\n#Scenario=X\n", "Path", "#Scenario", "!", "X"},
        // Repeats.
        ProfileCase{"FirstOfRepeatedKeysWins", "[Path]\nScenario=A\nscenario=B\n", "Path",
                    "Scenario", "!", "A"},
        ProfileCase{"RepeatedSectionIsNotRead", "[Path]\nBitmap=B\n[Other]\n[Path]\nScenario=S\n",
                    "Path", "Scenario", "!", "!"},
        ProfileCase{"LineWithoutEqualsIgnored", "[Path]\nScenario\nScenario=SCO\n", "Path",
                    "Scenario", "!", "SCO", true},
        // Lengths and odd bytes.
        ProfileCase{"ValueCutTo255Bytes", "[Path]\nScenario=" + kLongValue + "\n", "Path",
                    "Scenario", "!", kLongValue.substr(0, 255)},
        ProfileCase{"VeryLongLineSkipped", "[Path]\n" + kLongLine + "\nScenario=SCO\n", "Path",
                    "Scenario", "!", "SCO"},
        ProfileCase{"VeryLongLineRead", "[Path]\n" + kLongLine + "\n", "Path", "Junk", "!",
                    std::string(255, 'j')},
        ProfileCase{"NulEndsTheValue", "[Path]\nScenario=ab\0cd\n"s, "Path", "Scenario", "!", "ab",
                    true},
        ProfileCase{"NulElsewhereIsHarmless", "\0\0[x]\0\n[Path]\nScenario=SCO\n"s, "Path",
                    "Scenario", "!", "SCO", true},
        ProfileCase{"ByteOrderMarkIsPartOfTheFirstLine", "\xEF\xBB\xBF[Path]\nScenario=SCO\n",
                    "Path", "Scenario", "!", "!", true},
        // Defaults.
        ProfileCase{"EmptyFileGivesTheDefault", "", "Path", "Scenario", "!", "!"},
        ProfileCase{"DefaultLosesTrailingSpaces", "", "Path", "Scenario", "abc  ", "abc"},
        ProfileCase{"DefaultCutTo255Bytes", "[Path]\n", "Path", "Scenario", kLongValue.c_str(),
                    kLongValue.substr(0, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformProfileString, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(DefaultServices().system.ReadProfileString("Path", "Scenario", "!", dir.Native("none.ini")),
              "!");
    EXPECT_EQ(DefaultServices().system.ReadProfileString("Path", "Scenario", kLongValue,
                                                  dir.Native("none/none.ini")),
              kLongValue.substr(0, 255));
}

TEST(PlatformProfileString, DirectoryGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(DefaultServices().system.ReadProfileString("Path", "Scenario", "!", dir.Native()), "!");
}

}  // namespace
}  // namespace doz::platform
