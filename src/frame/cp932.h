// Compile-time conversion of the library's message texts from UTF-8 (the
// encoding of the sources) to CP932 (Shift-JIS), the encoding the library
// reports them in. Only the characters the messages use are in the table; a
// message with any other character fails to compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace doz::frame {

struct Cp932Mapping {
    char32_t codePoint;
    std::uint16_t cp932;  // the two bytes, lead byte high
};

// Sorted by code point.
inline constexpr Cp932Mapping kCp932Table[] = {
    {0x3042, 0x82A0},  // あ
    {0x304C, 0x82AA},  // が
    {0x304D, 0x82AB},  // き
    {0x3057, 0x82B5},  // し
    {0x3059, 0x82B7},  // す
    {0x305B, 0x82B9},  // せ
    {0x305F, 0x82BD},  // た
    {0x3067, 0x82C5},  // で
    {0x306A, 0x82C8},  // な
    {0x306B, 0x82C9},  // に
    {0x306E, 0x82CC},  // の
    {0x306F, 0x82CD},  // は
    {0x3070, 0x82CE},  // ば
    {0x3078, 0x82D6},  // へ
    {0x307E, 0x82DC},  // ま
    {0x307F, 0x82DD},  // み
    {0x3081, 0x82DF},  // め
    {0x308A, 0x82E8},  // り
    {0x308C, 0x82EA},  // れ
    {0x3093, 0x82F1},  // ん
    {0x30A1, 0x8340},  // ァ
    {0x30A2, 0x8341},  // ア
    {0x30A4, 0x8343},  // イ
    {0x30A8, 0x8347},  // エ
    {0x30AA, 0x8349},  // オ
    {0x30AB, 0x834A},  // カ
    {0x30AF, 0x834E},  // ク
    {0x30B0, 0x834F},  // グ
    {0x30B9, 0x8358},  // ス
    {0x30BA, 0x8359},  // ズ
    {0x30BF, 0x835E},  // タ
    {0x30C0, 0x835F},  // ダ
    {0x30C3, 0x8362},  // ッ
    {0x30C6, 0x8365},  // テ
    {0x30C7, 0x8366},  // デ
    {0x30C8, 0x8367},  // ト
    {0x30C9, 0x8368},  // ド
    {0x30CF, 0x836E},  // ハ
    {0x30D3, 0x8372},  // ビ
    {0x30D4, 0x8373},  // ピ
    {0x30D5, 0x8374},  // フ
    {0x30D6, 0x8375},  // ブ
    {0x30D7, 0x8376},  // プ
    {0x30D8, 0x8377},  // ヘ
    {0x30DE, 0x837D},  // マ
    {0x30E1, 0x8381},  // メ
    {0x30E2, 0x8382},  // モ
    {0x30E5, 0x8385},  // ュ
    {0x30E9, 0x8389},  // ラ
    {0x30EA, 0x838A},  // リ
    {0x30EB, 0x838B},  // ル
    {0x30ED, 0x838D},  // ロ
    {0x30F3, 0x8393},  // ン
    {0x30FC, 0x815B},  // ー
    {0x4E0D, 0x9573},  // 不
    {0x4E2D, 0x9286},  // 中
    {0x4EE5, 0x88C8},  // 以
    {0x4F5C, 0x8DEC},  // 作
    {0x4F8B, 0x97E1},  // 例
    {0x4FDD, 0x95DB},  // 保
    {0x5185, 0x93E0},  // 内
    {0x524D, 0x914F},  // 前
    {0x52D5, 0x93AE},  // 動
    {0x540D, 0x96BC},  // 名
    {0x547C, 0x8CC4},  // 呼
    {0x5831, 0x95F1},  // 報
    {0x5916, 0x8A4F},  // 外
    {0x5F0F, 0x8EAE},  // 式
    {0x5F15, 0x88F8},  // 引
    {0x5F62, 0x8C60},  // 形
    {0x60C5, 0x8FEE},  // 情
    {0x6210, 0x90AC},  // 成
    {0x63CF, 0x9560},  // 描
    {0x6570, 0x9094},  // 数
    {0x660E, 0x96BE},  // 明
    {0x66F8, 0x8F91},  // 書
    {0x6B63, 0x90B3},  // 正
    {0x753B, 0x89E6},  // 画
    {0x78BA, 0x8A6D},  // 確
    {0x8AAD, 0x93C7},  // 読
    {0x8FBC, 0x8D9E},  // 込
    {0x90E8, 0x9594},  // 部
};

// A string literal usable as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) { std::copy_n(text, N, bytes); }
};

namespace detail {

constexpr std::uint16_t LookUpCp932(char32_t codePoint) {
    for (const Cp932Mapping& m : kCp932Table) {
        if (m.codePoint == codePoint) return m.cp932;
    }
    throw "character missing from the CP932 table";  // not a constant expression: compile error
}

// Decodes one UTF-8 sequence at bytes[i]; advances i.
template <std::size_t N>
constexpr char32_t DecodeUtf8(const char (&bytes)[N], std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) { i += 1; return b0; }
    if ((b0 & 0xE0) == 0xC0) {
        const char32_t c = (b0 & 0x1Fu) << 6 | (static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0) {
        const char32_t c = (b0 & 0x0Fu) << 12 | (static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu) << 6 |
                           (static_cast<unsigned char>(bytes[i + 2]) & 0x3Fu);
        i += 3;
        return c;
    }
    throw "unsupported UTF-8 sequence";
}

template <Utf8Literal Text>
consteval std::size_t Cp932Length() {
    std::size_t length = 0;
    for (std::size_t i = 0; i + 1 < sizeof(Text.bytes);) {
        length += DecodeUtf8(Text.bytes, i) < 0x80 ? 1 : 2;
    }
    return length;
}

}  // namespace detail

// A NUL-terminated CP932 text built at compile time.
template <std::size_t N>
struct Cp932Text {
    std::array<char, N + 1> bytes{};
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr std::string_view view() const { return {bytes.data(), N}; }
    constexpr operator const char*() const { return bytes.data(); }
};

template <Utf8Literal Text>
consteval auto ToCp932() {
    Cp932Text<detail::Cp932Length<Text>()> out;
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(Text.bytes);) {
        const char32_t c = detail::DecodeUtf8(Text.bytes, i);
        if (c < 0x80) {
            out.bytes[o++] = static_cast<char>(c);
        } else {
            const std::uint16_t code = detail::LookUpCp932(c);
            out.bytes[o++] = static_cast<char>(code >> 8);
            out.bytes[o++] = static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

// The CP932 form of a UTF-8 literal, as a static object.
template <Utf8Literal Text>
inline constexpr auto kCp932 = ToCp932<Text>();

}  // namespace doz::frame

// CP932("...") is the CP932 text of a UTF-8 literal, as a const char*.
#define CP932(text) (::doz::frame::kCp932<::doz::frame::Utf8Literal(text)>.c_str())
