#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "element_kinds.h"
#include "element_path.h"
#include "element_type.h"
#include "file_names.h"
#include "seed_argument.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

TEST(Vuv2ElementType, ReadsCharactersAndNumbers) {
    struct Case {
        const char* text;
        std::optional<std::uint8_t> type;
    };
    const std::vector<Case> cases = {
        {"s", 's'},  {"b", 'b'},   {"w", 'w'},     {"m", 'm'},         {"x", 'x'},
        {"A", 'A'},  {"\\", '\\'}, {"0", 0},       {"9", 9},           {"65", 65},
        {"255", 255}, {"007", 7},  {"256", std::nullopt}, {"1000", std::nullopt},
        {"0255", 255}, {"000", 0}, {"00000000000000000000065", 65}, {"0256", std::nullopt},
        {"", std::nullopt}, {"sx", std::nullopt}, {"-1", std::nullopt}, {"0x41", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseElementType(c.text), c.type) << c.text;
}

TEST(Vuv2ElementType, LabelsPrintableTypesByCharacterOthersByNumber) {
    EXPECT_EQ(TypeLabel('s'), "s");
    EXPECT_EQ(TypeLabel('~'), "~");
    EXPECT_EQ(TypeLabel(' '), "32");
    EXPECT_EQ(TypeLabel(0), "0");
    EXPECT_EQ(TypeLabel(0x7F), "127");
    EXPECT_EQ(TypeLabel(0x83), "131");
}

TEST(Vuv2ElementPath, SplitsNamesIntoFoldersAndRefusesWaysOut) {
    struct Case {
        std::string name;
        std::vector<std::string> components;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"TITLE", {"TITLE"}},
        {"CH1\\START", {"CH1", "START"}},
        {"a/b\\c", {"a", "b", "c"}},
        {"..x", {"..x"}},
        {"x..", {"x.."}},
        {"C:", {}},             // a drive
        {"c:x", {}},
        {"1:x", {"1:x"}},       // not a drive letter
        {"..", {}},
        {"..\\x", {}},
        {"a\\..\\..\\x", {}},
        {"a/../x", {}},
        {".\\x", {}},
        {"\\x", {}},
        {"/x", {}},
        {"a\\\\b", {}},         // empty folder part
        {"a\\", {}},
        {"", {}},
        // The second byte of a double-byte character separates folders too,
        // as the directory source reads names here: "ソ" is 0x83 0x5C.
        {"\x83\\A", {"\x83", "A"}},
    };
    for (const Case& c : cases) {
        const auto result = SplitElementName(c.name);
        if (c.components.empty()) {
            EXPECT_TRUE(std::holds_alternative<RefusedElementPath>(result)) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<RelativeElementPath>(result)) << c.name;
            EXPECT_EQ(std::get<RelativeElementPath>(result).components, c.components) << c.name;
        }
    }
}

TEST(Vuv2TerminalText, ConvertsCp932ForUtf8TerminalsOnly) {
    const std::string cp932 = "\x83\x5E\x83\x43\x83\x67\x83\x8B";  // タイトル
    const std::string utf8 = "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB";
    const TerminalText utf8Terminal(true);
    const TerminalText otherTerminal(false);
    EXPECT_EQ(utf8Terminal.Show(cp932), utf8);
    EXPECT_EQ(otherTerminal.Show(cp932), cp932);
    EXPECT_EQ(Cp932ToUtf8Lossy("A\x83"), "A\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8Lossy(cp932 + "\xFF" + "Z"), utf8 + "\xEF\xBF\xBD" + "Z");
}

// One bad byte must not garble the rest of a line, and no control byte may
// reach the terminal.
TEST(Vuv2TerminalText, EscapesControlBytesAndBytesThatAreNotCharacters) {
    const std::string cp932Title = "\x83\x5E\x83\x43";            // タイ
    const std::string utf8Title = "\xE3\x82\xBF\xE3\x82\xA4";
    struct Case {
        std::string input;
        std::string onUtf8Terminal;   // Show, CP932 input
        std::string onOtherTerminal;  // Show, CP932 input
        std::string asUtf8;           // ShowUtf8, the same bytes taken as UTF-8
        std::string json;             // JsonString, the same bytes taken as UTF-8
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain", "plain", "\"plain\""},
        {"a\x1b[2Jb", "a\\x1b[2Jb", "a\\x1b[2Jb", "a\\x1b[2Jb", "\"a\\u001b[2Jb\""},
        {"l1\nl2\r\t", "l1\\nl2\\r\\t", "l1\\nl2\\r\\t", "l1\\nl2\\r\\t",
         "\"l1\\u000al2\\u000d\\u0009\""},
        {"x\x7fy", "x\\x7fy", "x\\x7fy", "x\\x7fy", "\"x\\u007fy\""},
        {cp932Title + "\x83", utf8Title + "\\x83", cp932Title + "\x83",
         "\\x83^\\x83C\\x83", "\"\\ufffd^\\ufffdC\\ufffd\""},
        {"\x83\n", "\\x83\\n", "\x83\\n", "\\x83\\n", "\"\\ufffd\\u000a\""},
        {"q\"\\", "q\"\\", "q\"\\", "q\"\\", "\"q\\\"\\\\\""},
    };
    const TerminalText utf8Terminal(true);
    const TerminalText otherTerminal(false);
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Terminal.Show(c.input), c.onUtf8Terminal) << c.input;
        EXPECT_EQ(otherTerminal.Show(c.input), c.onOtherTerminal) << c.input;
        EXPECT_EQ(ShowUtf8(c.input), c.asUtf8) << c.input;
        EXPECT_EQ(JsonString(c.input), c.json) << c.input;
    }
}

TEST(Vuv2FileNames, ConvertsBetweenUtf8OnDiskAndCp932InTheArchive) {
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
    const std::string cp932 = "\x93\xFA\x96\x7B";
    struct Case {
        std::string disk;                  // a file name on disk
        std::optional<std::string> name;   // its element name
    };
    const std::vector<Case> cases = {
        {"TITLE", "TITLE"},
        {"CH1\\" + utf8, "CH1\\" + cp932},
        {"\xE3\x82\xBD", std::string("\x83\x5C")},  // ソ: its second byte is 0x5C
        {"\xF0\x9F\x98\x80", std::nullopt},           // an emoji: no CP932 form
        {"\xFF\xFE", std::nullopt},                     // not UTF-8
        {"\xC3\xA9", std::nullopt},                     // é: no CP932 form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiskNameToElementName(c.disk), c.name) << c.disk;
        if (c.name) {
            EXPECT_EQ(ElementNameToDiskName(*c.name), c.disk) << c.disk;
        }
    }
    EXPECT_EQ(ElementNameToDiskName("A\x83"), std::nullopt);  // a lone lead byte

    // NAME arguments: UTF-8 whatever the locale, raw CP932 taken as it is.
    EXPECT_EQ(ElementNameArgument(utf8), cp932);
    EXPECT_EQ(ElementNameArgument(cp932), cp932);
    EXPECT_EQ(ElementNameArgument("PLAIN"), "PLAIN");
    EXPECT_THROW(ElementNameArgument("\xF0\x9F\x98\x80"), UsageError);
}

TEST(Vuv2Arguments, SeedsAreWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> seed;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"1", 1},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1x", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseUnsigned64(c.text), c.seed) << c.text;
}

TEST(Vuv2StartupFile, NamesEveryKindWithCrLfLinesAndKeepsValuesIntact) {
    const std::string text = StartupFileText([](const ElementKind& kind) {
        return kind.type == 'w' ? std::string(" spaced ") : "/data/" + std::string(kind.folder);
    });
    EXPECT_EQ(text,
              "[Path]\r\n"
              "Scenario=/data/scenario\r\n"
              "Bitmap=/data/bitmap\r\n"
              "Wave=\" spaced \"\r\n"
              "Midi=/data/midi\r\n"
              "SysEx=/data/sysex\r\n"
              "\r\n"
              "[Extention]\r\n"
              "Scenario=sco\r\n"
              "Bitmap=bmp\r\n"
              "Wave=wav\r\n"
              "Midi=mds\r\n"
              "SysEx=syx\r\n");
    EXPECT_EQ(QuoteProfileValue("'q'"), "\"'q'\"");
    EXPECT_EQ(QuoteProfileValue(std::string(255, 'd')), std::string(255, 'd'));
    EXPECT_THROW(QuoteProfileValue(std::string(256, 'd')), ToolError);
    EXPECT_THROW(QuoteProfileValue("a\nb"), ToolError);
}

}  // namespace
}  // namespace vuv2
