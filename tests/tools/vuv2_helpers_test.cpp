#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "element_kinds.h"
#include "element_path.h"
#include "element_type.h"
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
    EXPECT_EQ(utf8Terminal.ToArchiveName(utf8), cp932);
    EXPECT_EQ(otherTerminal.ToArchiveName(utf8), utf8);
    // Bytes that are not CP932 (a lone lead byte) are shown as they are.
    EXPECT_EQ(utf8Terminal.Show("A\x83"), "A\x83");
    EXPECT_EQ(Cp932ToUtf8Lossy("A\x83"), "A\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8Lossy(cp932 + "\xFF" + "Z"), utf8 + "\xEF\xBF\xBD" + "Z");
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
