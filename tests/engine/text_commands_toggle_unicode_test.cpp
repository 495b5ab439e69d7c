/*
 * Tests the conversion between characters and their codes, in both directions. The toggle command
 * is run through execute on a session, while the hex parser, the keypad lookup and the choice of a
 * default OEM page are called directly. The code page tables are then compared with ICU byte by
 * byte. The last test covers text.typeCode, which takes a digit string with optional page numbers
 * and types the resulting character at the caret.
 */
#include "engine/cmd/text/text_commands.h"

#include "text_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_commands_fixtures;

TEST(TextCommands, ToggleUnicode)
{
    // Without a selection the command takes the hex digits that end at the caret. In "xe9" the x
    // is no hex digit, so "e9" becomes a two-byte character and the caret lands on 1 + 2 = 3. In
    // "abc12345" the last six digits, C12345, exceed 10FFFF, so the last five are used and "abc"
    // stays.
    const CommandCase cases[] = {
        {.name = "hex before the caret", .text = "xe9", .selection = caret_at(0, 3), .id = "text.toggleUnicode",
         .paragraphs = {"x\u00E9"}, .after = caret_at(0, 3)},
        {.name = "U+ prefix goes too", .text = "U+00e9", .selection = caret_at(0, 6), .id = "text.toggleUnicode",
         .paragraphs = {"\u00E9"}},
        {.name = "character to its code", .text = "\u00E9", .selection = caret_at(0, 2), .id = "text.toggleUnicode",
         .paragraphs = {"00E9"}},
        {.name = "Arabic letter to its code", .text = "\u0628", .selection = caret_at(0, 2),
         .id = "text.toggleUnicode", .paragraphs = {"0628"}},
        {.name = "six digits too large, five taken", .text = "abc12345", .selection = caret_at(0, 8),
         .id = "text.toggleUnicode", .paragraphs = {"abc\U00012345"}},
        {.name = "emoji", .text = "1F600", .selection = caret_at(0, 5), .id = "text.toggleUnicode",
         .paragraphs = {"\U0001F600"}},
        {.name = "selected code", .text = "0041", .selection = {0, 0, 0, 4}, .id = "text.toggleUnicode",
         .paragraphs = {"A"}},
        {.name = "selected two letters are a code", .text = "AB", .selection = {0, 0, 0, 2},
         .id = "text.toggleUnicode", .paragraphs = {"\u00AB"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    struct Failure {
        std::string text;
        testing::BodyRange selection;
        std::string message;
    };
    // A tab directly before the caret isn't converted, and the "a" before it isn't tried instead.
    // In the fourth case offset 1 lies between the two bytes of one character. "hello" is neither
    // a hex code nor a single character, and the last selection crosses a paragraph end.
    const Failure failures[] = {
        {"a\t", caret_at(0, 2), "no character or code before the caret"},
        {"", caret_at(0, 0), "no character or code before the caret"},
        {"hello", {0, 0, 0, 5}, "select a character code (like 00E9) or one character"},
        {"\u00E9", caret_at(0, 1), "the caret isn't on a character boundary"},
        {"one\ntwo", {0, 1, 1, 1}, "select a character code in one paragraph"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        auto session = session_new(doc::document_from_plain_text(f.text));
        session.selection = testing::body_selection(f.selection);
        // Taken before the command, so that the comparison below shows a refusal left the document
        // as it was.
        const auto document = session.document;
        auto result = execute(session, "text.toggleUnicode", json::Value::object());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), f.message);
        EXPECT_EQ(session.document, document);
    }
}

TEST(TextCommands, ToggleTwiceRestoresTheCharacter)
{
    auto session = session_new(doc::document_from_plain_text("\u00E9"));
    session.selection = selection_caret(doc::body_pos(0, 2));
    ASSERT_TRUE(execute(session, "text.toggleUnicode", json::Value::object()).has_value());
    // The selection isn't set again: this call works only if the first one left the caret after
    // the four digits "00E9" it wrote.
    ASSERT_TRUE(execute(session, "text.toggleUnicode", json::Value::object()).has_value());
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"\u00E9"});
}

TEST(TextCommands, HexCodes)
{
    // The value must be a character that can stand in text: 10FFFF is the last one accepted, while
    // control codes (1F, 7F, 9F), the surrogate D800 and the object replacement character FFFC are
    // refused. Length counts as well: "0000041" has seven digits and is refused although its value
    // is just 0x41.
    const std::pair<std::string_view, std::optional<char32_t>> cases[] = {
        {"41", U'A'},   {"10FFFF", 0x10FFFF}, {"110000", std::nullopt}, {"1F", std::nullopt},
        {"7F", std::nullopt}, {"9F", std::nullopt}, {"A0", 0xA0}, {"D800", std::nullopt},
        {"FFFC", std::nullopt}, {"", std::nullopt}, {"0000041", std::nullopt}, {"4g", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parse_hex_code(text), expected);
    }
}

TEST(TextCommands, KeypadCodes)
{
    // The code has to stay a string, since a leading zero decides which page is used and would be
    // lost in a number.
    struct Case {
        std::string code;
        std::uint32_t ansi;
        std::uint32_t oem;
        std::optional<char32_t> expected;
    };
    // With a leading zero the number is a byte in the ANSI page, without one a byte in the OEM
    // page: "0233" gives E9 from 1252, but "233" gives 398 from 437 and DA from 850. Above 255 it
    // is a Unicode value, so "8364" is 20AC. The value sets the limit, not the number of digits:
    // "00000065" is A, while "12345678" lies beyond the Unicode range. "55296" is the surrogate
    // D800 and is refused.
    const Case cases[] = {
        {"0233", 1252, 437, 0xE9},    {"233", 1252, 437, 0x398},   {"233", 1252, 850, 0xDA},
        {"130", 1252, 437, 0xE9},     {"130", 1252, 850, 0xE9},    {"0128", 1252, 437, 0x20AC},
        {"8364", 1252, 437, 0x20AC},  {"1", 1252, 437, 0x263A},    {"01", 1252, 437, std::nullopt},
        {"0", 1252, 437, std::nullopt}, {"000", 1252, 437, std::nullopt}, {"12345678", 1252, 437, std::nullopt},
        {"00000065", 1252, 437, U'A'}, {"0129", 1252, 437, std::nullopt}, {"0199", 1256, 437, 0x0627},
        {"128", 1252, 866, 0x0410},   {"128", 1252, 737, 0x0391},  {"127", 1252, 437, 0x2302},
        {"55296", 1252, 437, std::nullopt}, {"12a", 1252, 437, std::nullopt}, {"", 1252, 437, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " in " + std::to_string(c.ansi) + "/" + std::to_string(c.oem));
        EXPECT_EQ(char_from_keypad_code(c.code, c.ansi, c.oem), c.expected);
    }
}

TEST(TextCommands, DefaultOemPageFollowsTheLocale)
{
    // The region decides, not the language: "en_GB" gives 850, while "en_US" and a bare "en" give
    // 437. "DE-at" shows that letter case doesn't matter and that a hyphen works like an
    // underscore.
    const std::pair<std::optional<std::string_view>, std::uint32_t> cases[] = {
        {std::nullopt, 437}, {"pt_BR.UTF-8", 850}, {"en_US.UTF-8", 437}, {"en", 437},
        {"en_GB", 850},      {"ru_RU", 437},       {"fil_PH", 437},      {"DE-at", 850},
    };
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(std::string(name.value_or("none")));
        EXPECT_EQ(default_oem_code_page(name), page);
    }
}

// Our tables against ICU's converters for the upper half of every page.
TEST(TextCommands, CodePagesMatchIcu)
{
    const std::pair<std::uint32_t, const char*> pages[] = {
        {874, "windows-874"},   {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
        {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
        {1257, "windows-1257"}, {1258, "windows-1258"}, {437, "ibm-437"},       {850, "ibm-850"},
    };
    for (const auto& [page, name] : pages) {
        SCOPED_TRACE(name);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        // Enough to tell the two kinds apart in this list: the OEM pages are 437 and 850, and the
        // lowest ANSI page is 874.
        const bool oem = page < 874;
        for (int byte = 128; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            UChar out[4] = {};
            // ICU calls do nothing when the status already holds a failure, so an error on one
            // byte would spoil all the later ones.
            status = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &status);
            // An ANSI lookup without a result counts as 0, so it is reported as a mismatch below
            // instead of being dereferenced.
            const char32_t ours = oem ? oem_byte_to_char(page, static_cast<std::uint8_t>(byte))
                                      : ansi_byte_to_char(page, static_cast<std::uint8_t>(byte)).value_or(0);
            // ICU gives an unassigned byte as the substitution character, a private-use character
            // or the C1 control of the same value; the tables give U+FFFD (1252's five unassigned
            // bytes aside, which keep their value).
            char32_t theirs = U_SUCCESS(status) && length == 1 ? out[0] : 0xFFFD;
            // The equal-value test stops at 0xA0 because from there on a character may rightly
            // have the same value as its byte, as E9 does in 1252. Below that it marks an
            // unassigned byte: 0x81 is expected as 0x81 in 1252, but as FFFD in 1250 if ICU
            // returns the control.
            if (theirs == 0x1A || theirs == 0xFFFD || (theirs >= 0xE000 && theirs <= 0xF8FF) ||
                (theirs == static_cast<char32_t>(byte) && byte < 0xA0))
                theirs = page == 1252 ? static_cast<char32_t>(byte) : 0xFFFD;
            // ICU's 1253 is IBM's, which fills the one byte that Windows leaves unassigned.
            if (page == 1253 && byte == 0xAA)
                theirs = 0xFFFD;
            EXPECT_EQ(static_cast<std::uint32_t>(ours), static_cast<std::uint32_t>(theirs)) << "byte " << byte;
        }
        // The byte loop uses EXPECT, which doesn't leave the function, so a mismatch still reaches
        // this call and the converter is released.
        ucnv_close(converter);
    }
}

TEST(TextCommands, TypeCodeTypesTheCharacter)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    session.selection = selection_caret(doc::body_pos(0, 1));
    // The fraction is dropped: 1252.9 is taken as page 1252. The leading zero in the code makes
    // this the page that counts.
    auto result = execute(session, "text.typeCode", json::Value::object({{"code", "0233"}, {"ansi", 1252.9}}));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"x\u00E9"});
    ASSERT_NE(result->get("char"), nullptr);
    EXPECT_EQ(result->get("char")->as_string(), std::optional<std::string_view>("\u00E9"));
    EXPECT_EQ(session.undo_stack.back()->label, "Type Character Code");

    struct Failure {
        json::Value params;
        std::string message;
    };
    // A page that is a number but not in the list is refused, not replaced by the default. "12a"
    // is a string and so passes the parameter check; it fails later, when the code itself is read,
    // and its message has no "bad parameters" prefix.
    const Failure failures[] = {
        {json::Value::object(), "bad parameters: `code` (string) is required"},
        {json::Value::object({{"code", "0233"}, {"ansi", 1259}}),
         "bad parameters: ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]"},
        {json::Value::object({{"code", "0233"}, {"oem", 860}}),
         "bad parameters: oem must be one of [437, 737, 850, 852, 857, 866]"},
        {json::Value::object({{"code", "12a"}}), "\"12a\" isn't a character code"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        const auto document = session.document;
        auto failed = execute(session, "text.typeCode", f.params);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message(), f.message);
        EXPECT_EQ(session.document, document);
    }
    // A page given as something other than a usable number is the default.
    ASSERT_TRUE(execute(session, "text.typeCode", json::Value::object({{"code", "0128"}, {"ansi", "x"}})));
    // A negative number can't be a page number either, but it falls back to the default where 1259
    // is refused.
    ASSERT_TRUE(execute(session, "text.typeCode", json::Value::object({{"code", "0128"}, {"ansi", -1}})));
    // The same session served the whole test: the refusals added nothing, and the two euro signs
    // follow the first character because the caret moved along with the typing.
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"x\u00E9\u20AC\u20AC"});
}

}
}
