/*
 * Checks the reader's handling of signature, characters and groups on small inline sources. Input
 * goes in as bytes, and the tests compare either the plain text of the paragraphs or the styled
 * spans of the first one. Together they pin down the reader's tolerance: once the signature is
 * found, damaged input still yields text. The limits on word length, digits and saved groups are
 * checked by what spills over into the text.
 */
#include "formats/rtf/rtf_reader.h"

#include "rtf_reader_fixtures.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_reader_fixtures;

TEST(rtf_reader, the_signature_is_the_only_error)
{
    // White space before the signature is skipped. Other text in front of it, as in the last of
    // the bad inputs, makes the signature fail.
    EXPECT_EQ(paragraph_texts(parse("  \r\n{\\rtf1 Hello}")), std::vector<std::string>{"Hello"});
    for (std::string_view bad : {"{\\rt", "rtf", "", "Hello {\\rtf1 x}"}) {
        const auto parsed = parse_rtf(bytes_of(bad));
        ASSERT_FALSE(parsed.has_value()) << bad;
        EXPECT_EQ(parsed.error().message, "not an RTF document (it doesn't start with {\\rtf)");
    }
    // Unbalanced braces and truncated input are absorbed.
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 a}}} b")), std::vector<std::string>{"a b"});
    // The source ends inside three open groups and on a lone backslash; the text read so far is
    // still returned.
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 {{{a\\")), std::vector<std::string>{"a"});
}

TEST(rtf_reader, characters_decode_through_code_pages_and_unicode)
{
    struct Case {
        std::string_view rtf;
        std::string_view text;
    };
    const Case cases[] = {
        {"{\\rtf1 caf\\'e9}", "café"},
        {"{\\rtf1 caf\xe9}", "café"},
        {"{\\rtf1\\ansicpg1251 caf\\'e9}", "cafй"},
        {"{\\rtf1\\ansicpg1251\\mac caf\\'e9}", "cafй"},
        {"{\\rtf1\\mac \\'8e}", "é"},
        {"{\\rtf1 \\u233?}", "é"},
        {"{\\rtf1 \\uc2\\u233??x}", "éx"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
        {"{\\rtf1 \\u-10179?x}", "x"},
        // A lone high surrogate no longer pairs with a low one after text came between.
        {"{\\rtf1 \\u-10179?x\\u-8704?}", "x\uFFFD"},
        {"{\\rtf1 \\uc1\\u233\\'e9}", "é"},
        {"{\\rtf1 \\uc0\\u233\\'e9}", "éé"},
        {"{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\}", "a\u00A0b\u00ADc\u2011d{}\\"},
        {"{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}", "—–•‘’“”"},
        {"{\\rtf1 a\\'zz}", "azz"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmn}", "ghijklmn"},
        {"{\\rtf1 \\fs12345678901}", "1"},
        {"{\\rtf1{\\*\\unknownword text}after}", "after"},
        {"{\\rtf1{\\*\\fldinst HYPERLINK x}}", ""},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset204 Times New Roman;}}\\f1\\'c0}", "А"},
        // Double-byte code pages: the lead byte waits for its trail byte, raw or escaped.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0}", "あ"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \x82\xa0\xb1}", "あｱ"},
        {"{\\rtf1\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", "你好"},
        {"{\\rtf1\\ansicpg949 \\'c7\\'d1}", "한"},
        {"{\\rtf1\\ansicpg950 \\'a4\\'a4}", "中"},
        {"{\\rtf1\\ansicpg932\\uc2 \\u12354\\'82\\'a0x}", "あx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const auto texts = paragraph_texts(parse(c.rtf));
        // Even a source without visible text has to give one paragraph, or front() below would
        // have nothing to read.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), c.text);
    }
}

TEST(rtf_reader, unicode_skip_takes_control_words_but_not_paragraph_ends)
{
    const auto bold = parse("{\\rtf1 \\uc1\\u233\\b x}");
    ASSERT_EQ(spans(first_para(bold)).size(), 1u);
    EXPECT_EQ(spans(first_para(bold))[0].text, "éx");
    EXPECT_FALSE(spans(first_para(bold))[0].style.bold);
    // \par still ends the paragraph though a skip is pending. The skip carries over and takes the
    // x, leaving "y".
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 \\uc1\\u233\\par xy}")), (std::vector<std::string>{"é", "y"}));
}

TEST(rtf_reader, groups_scope_formatting_and_deep_nesting_stays_bounded)
{
    // \* marks a group to be skipped only when it opens the group. Here \b comes first, so the
    // text stays, in bold.
    const auto starred = parse("{\\rtf1{\\b\\*\\unknownword text}}");
    ASSERT_EQ(spans(first_para(starred)).size(), 1u);
    EXPECT_TRUE(spans(first_para(starred))[0].style.bold);

    // The first space after \b0 belongs to the control word and the second is text.
    const auto toggled = spans(first_para(parse("{\\rtf1{\\b bold\\b0  plain}}")));
    ASSERT_EQ(toggled.size(), 2u);
    EXPECT_EQ(toggled[0].text, "bold");
    EXPECT_TRUE(toggled[0].style.bold);
    EXPECT_EQ(toggled[1].text, " plain");
    EXPECT_FALSE(toggled[1].style.bold);

    // Past 512 saved groups, formatting stays in force until the innermost saved group closes.
    std::string deep = "{\\rtf1";
    // The \rtf1 group and the first 511 of these fill the 512 saved groups. Bold is set in the
    // 550th, where nothing is saved any more.
    for (int i = 0; i < 600; ++i) {
        deep += "{";
        if (i == 549)
            deep += "\\b ";
    }
    deep += "x";
    // Closes the 89 groups that were not saved, so nothing is restored and bold is still on when y
    // is written.
    for (int i = 0; i < 600 - 511; ++i)
        deep += "}";
    deep += "y";
    for (int i = 0; i < 511; ++i)
        deep += "}";
    deep += "}";
    const auto nested = spans(first_para(parse(deep)));
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].text, "xy");
    EXPECT_TRUE(nested[0].style.bold);
}

}
}
