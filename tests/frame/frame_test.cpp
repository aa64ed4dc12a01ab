#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "frame/last_error_text.h"

namespace doz::frame {
namespace {

std::string Raised(const std::string& argument) {
    try {
        ThrowError("%s: code (%d)", argument.c_str(), -5);
    } catch (const Error& error) {
        return error.Text();
    }
    return "not raised";
}

TEST(ThrowError, FormatsPrintfStyleAndCutsAt1023Bytes) {
    EXPECT_EQ(Raised("NAME"), "NAME: code (-5)");
    const std::string longName(2000, 'x');
    const std::string text = Raised(longName);
    EXPECT_EQ(text.size(), kMessageBufferSize - 1);
    EXPECT_EQ(text, longName.substr(0, kMessageBufferSize - 1));
}

TEST(Cp932, ConvertsMessagesAtCompileTime) {
    // "Windows 95 以外では動作しません"
    EXPECT_EQ(std::string(CP932("Windows 95 以外では動作しません")),
              "Windows 95 \x88\xc8\x8a\x4f\x82\xc5\x82\xcd\x93\xae\x8d\xec\x82\xb5\x82\xdc\x82\xb9\x82\xf1");
    EXPECT_EQ(std::string(CP932("%s: マップできません (%d)")),
              "%s: \x83\x7d\x83\x62\x83\x76\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1 (%d)");
    EXPECT_EQ(std::string(CP932("plain ASCII \\ ~")), "plain ASCII \\ ~");
}

class ExportFrame : public ::testing::Test {
protected:
    void SetUp() override { SetLastErrorText(""); }
};

TEST_F(ExportFrame, StoresTheTextAndReturnsTheFailureValue) {
    bool cleaned = false;
    EXPECT_EQ(RunExport(0, [] { ThrowError("%s", "first failure"); return 1; }, [&] { cleaned = true; }), 0);
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(LastErrorText(), "first failure");
    EXPECT_EQ(RunExport(0, [] { return 7; }), 7);
    EXPECT_EQ(LastErrorText(), "first failure");  // a success leaves the text alone
    RunExport(0, [] { ThrowError("%s", "2nd"); return 1; });
    EXPECT_EQ(LastErrorText(), "2nd");  // replaced entirely, even by a shorter text
}

TEST_F(ExportFrame, NoExceptionCrossesTheBoundary) {
    struct Case {
        std::function<int()> body;
        std::string text;
    };
    const Case cases[] = {
        {[]() -> int { throw std::bad_alloc(); }, CP932("メモリが確保できません")},
        {[]() -> int { throw std::runtime_error("boom"); }, std::string(CP932("内部エラー: ")) + "boom"},
        {[]() -> int { throw 42; }, CP932("内部エラー: 不明な例外")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunExport(-1, c.body), -1);
        EXPECT_EQ(LastErrorText(), c.text);
    }
}

TEST_F(ExportFrame, CopiesTheTextByTheBufferRules) {
    struct Case {
        std::string text;
        int length;
        std::string buffer;  // the `length` bytes expected
        int result;
    };
    const std::string kanji = CP932("形式");  // 4 bytes: two double-byte characters
    const Case cases[] = {
        {"", 4, std::string(4, '\0'), 0},
        {"abc", 8, std::string("abc") + std::string(5, '\0'), 3},
        {"abc", 4, std::string("abc") + '\0', 3},
        {"abcdef", 4, std::string("abc") + '\0', 3},
        {"abc", 1, std::string(1, '\0'), 0},
        {kanji, 4, kanji.substr(0, 3) + '\0', 3},  // cut between the bytes of a character
    };
    for (const Case& c : cases) {
        SetLastErrorText(c.text);
        std::string buffer(16, '#');
        EXPECT_EQ(CopyLastErrorText(buffer.data(), c.length), c.result) << c.text << "/" << c.length;
        EXPECT_EQ(buffer.substr(0, std::size_t(c.length)), c.buffer);
        EXPECT_EQ(buffer.substr(std::size_t(c.length)), std::string(16 - std::size_t(c.length), '#'));
    }
    // A length below 1 or no buffer: nothing written.
    std::string buffer(4, '#');
    EXPECT_EQ(CopyLastErrorText(buffer.data(), 0), 0);
    EXPECT_EQ(CopyLastErrorText(buffer.data(), -3), 0);
    EXPECT_EQ(CopyLastErrorText(nullptr, 4), 0);
    EXPECT_EQ(buffer, "####");
}

}  // namespace
}  // namespace doz::frame
