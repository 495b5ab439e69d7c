/*
 * Checks the helpers that turn raw text into property values: colors to and from hex, symbol font
 * codes to Unicode, and label text to a clean, bounded form. Input that cannot be used gives an
 * empty result, a null table or the unchanged character. The symbol helpers build on each other: a
 * font name selects a table, the table maps one code, and the text conversion applies that to a
 * whole string.
 */
#include "doc/props/prop_values.h"
#include "doc/model_fields.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

TEST(ParseColor, AcceptsSixHexDigitsAfterTrimAndHashes)
{
    struct Case {
        std::string_view text;
        std::optional<Rgb> expected;
    };
    // White space at the ends and any leading hashes are removed, then exactly six hex digits must
    // remain: "156082" is 0x15, 0x60, 0x82, or 21, 96, 130. "0x00FF" and "+12345" also have six
    // characters, but a number parser such as strtol would accept them, so each character has to
    // be a digit. Short forms and inner spaces are refused.
    const Case cases[] = {
        {" #00ff7F ", Rgb{0, 255, 127}},
        {"##00FF7F", Rgb{0, 255, 127}},
        {"156082", Rgb{21, 96, 130}},
        {"\u00A0ffffff\u3000", Rgb{255, 255, 255}},  // Unicode white space, not just ASCII
        {"#0F0", std::nullopt},
        {"00FF7F00", std::nullopt},
        {"#00 FF7F", std::nullopt},
        {"auto", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"0x00FF", std::nullopt},
        {"GG0000", std::nullopt},
        {"+12345", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_color(c.text), c.expected);
    }
}

TEST(ParseColorLenient, AutomaticWordsOnlyWhenExact)
{
    struct Case {
        std::string_view text;
        std::optional<Color> expected;
    };
    // The automatic words ignore case but are not trimmed, so " auto" fails. Hex colors are
    // trimmed as in parse_color, so " 156082 " passes.
    const Case cases[] = {
        {"AUTO", Color::automatic()},
        {"Automatic", Color::automatic()},
        {"auto", Color::automatic()},
        {" auto", std::nullopt},
        {"autom", std::nullopt},
        {"#156082", Color::rgb({21, 96, 130})},
        {" 156082 ", Color::rgb({21, 96, 130})},
        {"F00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_color_lenient(c.text), c.expected);
    }
}

TEST(RgbToHex, UppercaseRedFirstWithoutHash)
{
    EXPECT_EQ(rgb_to_hex({0, 255, 127}), "00FF7F");
    EXPECT_EQ(rgb_to_hex({171, 205, 239}), "ABCDEF");
    // Each byte needs its leading zero: without it, 1, 2, 3 would give three digits, which
    // parse_color refuses.
    EXPECT_EQ(parse_color(rgb_to_hex({1, 2, 3})), (Rgb{1, 2, 3}));
}

TEST(SymbolFontTable, NamesCompareTrimmedAndCaseInsensitive)
{
    const SymbolTable* symbol = symbol_font_table("Symbol");
    const SymbolTable* wingdings = symbol_font_table("Wingdings");
    const SymbolTable* wingdings2 = symbol_font_table(" Wingdings 2 ");
    const SymbolTable* wingdings3 = symbol_font_table("WINGDINGS 3");
    const SymbolTable* webdings = symbol_font_table("webdings");
    // The tables are dereferenced below, so a null one has to end the test here.
    for (const SymbolTable* table : {symbol, wingdings, wingdings2, wingdings3, webdings})
        ASSERT_NE(table, nullptr);
    EXPECT_NE(symbol, wingdings);
    EXPECT_NE(wingdings, wingdings2);
    EXPECT_NE(wingdings2, wingdings3);

    // First entries of each chart tell the tables apart.
    EXPECT_EQ((*wingdings)[0x21 - 0x20], U'\U0001F589');
    // Charts begin at code 0x20, so a code's entry sits at the code minus 0x20, and 0xFF is at
    // index 223.
    EXPECT_EQ((*wingdings2)[0x21 - 0x20], U'\U0001F58A');
    EXPECT_EQ((*wingdings3)[0x21 - 0x20], U'\u2B60');
    EXPECT_EQ((*webdings)[0xFF - 0x20], U'\U0001F54A');
    EXPECT_EQ((*symbol)[0xF5 - 0x20], U'\u2321');

    // Only whole names match; a known name with something added gets no table.
    EXPECT_EQ(symbol_font_table("Symbol MT"), nullptr);
    EXPECT_EQ(symbol_font_table("Wingdings 4"), nullptr);
    EXPECT_EQ(symbol_font_table(""), nullptr);
}

TEST(SymbolText, MapsPrivateUseAndLatinCodes)
{
    const SymbolTable& symbol = *symbol_font_table("Symbol");
    struct Case {
        char32_t in;
        char32_t out;
    };
    // The private-use code 0xF061 and the plain 0x61 share one chart entry and both give alpha. A
    // code without a mapping comes back exactly as it went in, so 0xF060 stays in its private-use
    // form and is not reduced to 0x60.
    const Case cases[] = {
        {0xF061, 0x03B1},  // private-use form, as DOCX stores it
        {0x0061, 0x03B1},
        {0x00AD, 0x00AD},  // the soft hyphen stays
        {0x0060, 0x0060},  // unmapped code
        {0xF060, 0xF060},
        {0x001F, 0x001F},  // below the chart
        {0x0100, 0x0100},  // above it
        {0xF01F, 0xF01F},
        {0xF0FF, 0xF0FF},  // mapped to nothing in Symbol
        {0x0627, 0x0627},
    };
    for (const auto& c : cases) {
        // The cast makes the trace show the code as a number.
        SCOPED_TRACE(static_cast<unsigned>(c.in));
        EXPECT_EQ(symbol_char_to_unicode(c.in, symbol), c.out);
    }
}

TEST(SymbolText, ConvertsWholeTextsOnlyForSymbolFonts)
{
    // Mixes both code forms with a soft hyphen: 0xF061 becomes alpha, "b" becomes beta and the
    // hyphen stays.
    std::string text = base::utf8::encode(0xF061) + "b" + base::utf8::encode(0x00AD);
    const std::string expected = base::utf8::encode(0x03B1) + base::utf8::encode(0x03B2) + base::utf8::encode(0x00AD);
    EXPECT_EQ(symbol_text_to_unicode(text, "Symbol"), expected);
    // A font without a symbol table leaves the text untouched, private-use codes included.
    EXPECT_EQ(symbol_text_to_unicode(text, "Amiri"), text);
    EXPECT_EQ(symbol_text_to_unicode("\x4A", "Wingdings"), base::utf8::encode(0x263A));
}

TEST(SanitizeLabelText, CleansAndCuts)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string letters300(300, 'x');
    const std::string arabic = "\u0639\u0631\u0628\u064A";  // 4 characters, 8 bytes
    std::string arabic_300;
    std::string arabic_255;
    for (int i = 0; i < 75; ++i)
        arabic_300 += arabic;
    for (int i = 0; i < 63; ++i)
        arabic_255 += arabic;
    // 63 repeats make 252 characters; 6 more bytes are three two-byte letters, which brings the
    // total to the limit of 255.
    arabic_255 += arabic.substr(0, 6);
    // Runs of white space and control characters become one space, and the ends are trimmed.
    // Trimming must also follow the cut: 254 letters, a space and "z" are cut to 255 characters,
    // which leaves a space at the end. The literal with the invalid byte is split because the hex
    // escape would otherwise take in the "b".
    const Case cases[] = {
        {"long", letters300, std::string(255, 'x')},
        {"controls", "  a\tb  ", "a b"},
        {"newline and C1", "a\nb\u0085c\x7f", "a b c"},
        {"cut leaves a trailing space", std::string(254, 'y') + " z", std::string(254, 'y')},
        {"only space", " \t\n ", ""},
        {"unicode trim", "\u00A0label\u2003", "label"},
        {"counts characters, not bytes", arabic_300, arabic_255},
        {"invalid bytes", "a\xff" "b", "a\uFFFDb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = sanitize_label_text(c.text);
        EXPECT_EQ(got, c.expected);
        // A cut made by bytes could split a character and leave invalid UTF-8.
        EXPECT_TRUE(base::utf8::is_valid(got));
    }
}

TEST(SanitizeLabelText, ScansOnlyTheFirst1020Characters)
{
    // Leading white space beyond the scan window must not pull later text in.
    const std::string text = std::string(1020, ' ') + "hidden";
    EXPECT_EQ(sanitize_label_text(text), "");
    // 1019 spaces leave one place in the window: "a" is read as the last character and "b" falls
    // outside.
    const std::string tail = std::string(1019, ' ') + "ab";
    EXPECT_EQ(sanitize_label_text(tail), "a");
}

}
}
