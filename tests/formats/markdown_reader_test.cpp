/*
 * Runs Markdown texts through the parser and compares a short text form of the result with the
 * expected one. Block cases go through parse_markdown, inline cases through parse_markdown_inline
 * with a chosen starting depth, and both results are turned into strings by the sketch helpers.
 * Table rows are split by direct calls, and whole documents are read only to check page and
 * paragraph count. The tests of limits build their inputs from the limit, one that just fits and
 * one that is just too long or too deep.
 */
#include "formats/markdown/markdown_reader.h"

#include "markdown_test_sketch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::markdown {
namespace {

struct Case {
    std::string markdown;
    std::string expected;
};

// In the result "H2:" is a heading, "P-0:" a bullet item of level 0, "P#1:" a numbered item of
// level 1, "Q:" a quote and "C:" a line of code.
std::string read_sketch(std::string_view markdown) { return sketch::blocks(parse_markdown(markdown).blocks); }

// A depth above 0 makes the parser start as if the text already sat inside that many levels, so
// the limit can be met without building the nesting.
std::string inline_sketch(std::string_view text, std::size_t depth = 0)
{
    return sketch::inlines(parse_markdown_inline(text, flow::SpanStyle{}, depth));
}

std::string repeat(std::string_view piece, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Image data the reader accepts: the case using it expects an image, while the same link with the
// data "AAAA" expects only its alt text.
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// Markers without a matching partner must come out as plain text. In "***a*" the one closing star
// pairs with the nearest opening star and leaves "**" before the italic text. Backtick runs pair
// only at equal length, so "``a`" stays as it is, and a single or triple tilde strikes nothing.
TEST(MarkdownInline, SyntaxTable)
{
    // A code span loses one blank at each end, as in "`` ` ``", unless it holds only blanks. Links
    // do not nest: in "[a [b](c) d](e)" the outer one wins and the inner one is text. A title is
    // read and dropped, but one that is never closed turns the whole link back into text. An empty
    // anchor with an id or a name becomes a bookmark, one with only a href vanishes, and one with
    // text inside stays literal.
    const std::vector<Case> cases = {
        {"*a*", "<i>a</>"},
        {"**a**", "<b>a</>"},
        {"***a***", "<bi>a</>"},
        {"snake_case_name", "snake_case_name"},
        {"a*b*c", "a<i>b</>c"},
        {"***a*", "**<i>a</>"},
        {"~~a~~", "<s>a</>"},
        {"~a~", "~a~"},
        {"~~~a~~~", "~~~a~~~"},
        {"*a**b*", "<i>a**b</>"},
        {"*a **b** c*", "<i>a </><bi>b</><i> c</>"},
        {"`` ` ``", "<c>`</>"},
        {"``a`", "``a`"},
        {"` `", "<c> </>"},
        {"`a\nb`", "<c>a b</>"},
        {"`*a*`", "<c>*a*</>"},
        {"\\`a`", "`a`"},
        {"[a]()", "<@>a</>"},
        {"[a](b(c)d)", "<@b(c)d>a</>"},
        {"[a](b \"t\")", "<@b>a</>"},
        {"[a](<b c>)", "<@b c>a</>"},
        {"[a](b\\*c)", "<@b*c>a</>"},
        {"[a](b \"t)", "[a](b \"t)"},
        {"[a [b](c) d](e)", "<@e>a [b](c) d</>"},
        {"[*a*](b)", "<i@b>a</>"},
        {"[a](b", "[a](b"},
        {"![pic](file.png)", "pic"},
        {std::string("![Logo](data:image/png;base64,") + kPngBase64 + ")", "{image png Logo}"},
        {"![Logo](data:image/png;base64,AAAA)", "Logo"},
        {"<https://x.org>", "<@https://x.org>https://x.org</>"},
        {"<a@b.c>", "<@mailto:a@b.c>a@b.c</>"},
        {"<MAILTO:a@b.c>", "<@MAILTO:a@b.c>MAILTO:a@b.c</>"},
        {"<a b>", "<a b>"},
        {"a<BR/>b", "a\nb"},
        {"a<br />b", "a\nb"},
        {"<a id=\"x\"></a>t", "{bookmark x}t"},
        {"<a name='Top'></A>", "{bookmark Top}"},
        {"<a href=\"x\"></a>", ""},
        {"<a id=\"x\">t</a>", "<a id=\"x\">t</a>"},
        {"<span>x</span>", "<span>x</span>"},
        {"&amp; &lt;&#65;&#x42;&#0;", "& <AB\xEF\xBF\xBD"},
        {"&nosuchname;", "&nosuchname;"},
        {"&" + std::string(40, 'a') + ";", "&" + std::string(40, 'a') + ";"},
        {"\\a", "\\a"},
        {"\\*a*", "*a*"},
        {"a\\", "a\\"},
        {"a\nb", "a\nb"},
        // Stars without a partner are text outside the code span or link before them.
        {"**`a`**b", "**<c>a</>**b"},
        {"<https://x.org>**b", "<@https://x.org>https://x.org</>**b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inline_sketch(c.markdown), c.expected) << c.markdown;
}

TEST(MarkdownInline, LinkTextKeepsTheBaseStyle)
{
    // The base style already carries a link, so "[a](b)" may not open another and stays literal
    // inside "outer". The address in angle brackets still replaces the target for its own text.
    flow::SpanStyle base;
    base.link = std::string("outer");
    EXPECT_EQ(sketch::inlines(parse_markdown_inline("[a](b) <x@y.z>", base, 0)),
              "<@outer>[a](b) </><@mailto:x@y.z>x@y.z</>");
}

TEST(MarkdownInline, BoundsHoldAtTheirEdges)
{
    // Links stop at depth 32.
    EXPECT_EQ(inline_sketch("[a](b)", kMaxMarkdownDepth - 1), "<@b>a</>");
    // Starting at the limit itself leaves the link as text, so the last depth that reads one is
    // the limit less one.
    EXPECT_EQ(inline_sketch("[a](b)", kMaxMarkdownDepth), "[a](b)");

    // A reference name of 31 bytes is in reach of its ";", one of 32 is not.
    EXPECT_EQ(inline_sketch("&#" + std::string(28, '0') + "65;"), "A");
    // One zero more than above: "#", 29 zeros and "65" are 32 bytes between "&" and ";". The text
    // must then come back byte for byte, not in part.
    const std::string too_far = "&#" + std::string(29, '0') + "65;";
    EXPECT_EQ(inline_sketch(too_far), too_far);

    // The ">" of an autolink is sought within 4096 bytes.
    const std::string near = "http://" + std::string(kMaxTagSearch - 1 - 7, 'a');
    EXPECT_EQ(inline_sketch("<" + near + ">"), "<@" + near + ">" + near + "</>");
    const std::string far = near + "a";
    EXPECT_EQ(inline_sketch("<" + far + ">"), "<" + far + ">");

    // Each unclosed "[a](" spends the rest of the text from its "]"; after 70 of them the budget
    // still reaches the final link, after 71 it is spent.
    EXPECT_EQ(inline_sketch(repeat("[a](", 70) + "[b](c)").substr(70 * 4), "<@c>b</>");
    // Each unclosed piece comes out as its own four bytes, so cutting off 71 * 4 bytes leaves just
    // what became of the final link.
    EXPECT_EQ(inline_sketch(repeat("[a](", 71) + "[b](c)").substr(71 * 4), "[b](c)");
}

// What may interrupt a paragraph matters most here. An indented line or a table after text only
// continues it, while "---" under text makes a heading and "- - -" a rule.
TEST(MarkdownBlocks, BlockTable)
{
    // A table needs as many delimiter cells as header cells; later rows are cut or filled to that
    // width, so "| 1 | 2 | 3 |" loses its 3 and "| x |" gains an empty cell. A heading inside a
    // quote stays a heading. Of 34 ">" marks 33 are taken, and the rest, "*x*" with it, is
    // literal.
    const std::vector<Case> cases = {
        {"", "P:"},
        {"\n\n  \n", "P:"},
        {"a\nb", "P:a b"},
        {"a  \nb", "P:a\nb"},
        {"a\\\nb", "P:a\nb"},
        {"a\n\nb", "P:a\nP:b"},
        {"\tcode", "C:code"},
        {"  \tcode", "C:code"},
        {"    a\n\n    b\n\n", "C:a\nC:\nC:b"},
        {"a\n    b", "P:a b"},
        {"Title\n===", "H1:Title"},
        {"Title\n---", "H2:Title"},
        {"Title\n***", "P:Title\nR:"},
        {"Title\n- - -", "P:Title\nR:"},
        {"# *a*", "H1:<i>a</>"},
        {"####### x", "P:####### x"},
        {"#x", "P:#x"},
        {"## Head ##", "H2:Head"},
        {"## Head#", "H2:Head#"},
        {"###", "H3:"},
        {"---\ntext\n---", "R:\nH2:text"},
        {"```js\na\n\nb", "C:a\nC:\nC:b"},
        {"```\n```", ""},
        {"  ```\n   a\n b\n  ```\nc", "C: a\nC:b\nP:c"},
        {"~~~\n```\n~~~~", "C:```"},
        {"```a`b\nx", "P:```a`b x"},
        {"> a\nb", "Q:a b"},
        {"> a\n\nb", "Q:a\nP:b"},
        {"> # h\n> - x", "H1:h\nQ-0:x"},
        {"> > a", "Q:a"},
        {repeat(">", 34) + "*x*", "Q:>*x*"},
        {repeat(">", 32) + "[a](b)", "Q:[a](b)"},
        {"| a | b |\n| --- | :-: |\n| 1 | 2 | 3 |\n| x |",
         "table\n|h P:a |h P^:b |\n| P:1 | P^:2 |\n| P:x | P^: |"},
        {"a | b\n--: | :--\nc | d\n\ne", "table\n|h P>:a |h P:b |\n| P>:c | P:d |\nP:e"},
        {"| a | b |\n| --- |", "P:| a | b | | --- |"},
        {"| a |\n| x |", "P:| a | | x |"},
        {"text\n| a | b |\n| - | - |", "P:text | a | b | | - | - |"},
        {"| a |\n| - |\n| *b* |\n# c", "table\n|h P:a |\n| P:<i>b</> |\nH1:c"},
    };
    for (const auto& c : cases) {
        // An empty expectation is short for "P:", the one empty paragraph left when nothing else
        // was read, as with a fence that holds no lines.
        const std::string expected = c.expected.empty() ? "P:" : c.expected;
        EXPECT_EQ(read_sketch(c.markdown), expected) << c.markdown;
    }
}

TEST(MarkdownBlocks, LineEndsAndByteOrderMarkDoNotMatter)
{
    // The second text adds a byte order mark and ends its lines in "\r\n", once even "\r\r\n"; all
    // of these must vanish before lines are parsed.
    const std::string plain = read_sketch("# a\nb\n\n- c\n");
    EXPECT_EQ(read_sketch("\xEF\xBB\xBF# a\r\nb\r\r\n\r\n- c\r\n"), plain);
}

TEST(MarkdownLists, ListTable)
{
    // An expected line without a kind, as in "P-0:a\nb", belongs to the item above it: further
    // paragraphs and code of an item join its text after a line break. A number has at most nine
    // digits, and after text only an item numbered 1 and not empty starts a list. In "-      code"
    // one blank belongs to the marker, four make it code and the sixth stays in the text.
    const std::vector<Case> cases = {
        {"- a\n- b\n- c", "P-0:a\nP-0:b\nP-0:c"},
        {"- a\n  - b", "P-0:a\nP-1:b"},
        {"- a\n* b", "P-0:a\nP-0:b"},
        {"3. x", "P#0:x"},
        {"1) x\n2) y", "P#0:x\nP#0:y"},
        {"1234567890. x", "P:1234567890. x"},
        {"123456789. x", "P#0:x"},
        {"-\tx", "P:-\tx"},
        {"- a\n\n  b", "P-0:a\nb"},
        {"- a\nb", "P-0:a b"},
        {"- a\n\nb", "P-0:a\nP:b"},
        {"- a\n\n- b", "P-0:a\nP-0:b"},
        {"text\n2. x", "P:text 2. x"},
        {"text\n1. x", "P:text\nP#0:x"},
        {"text\n*", "P:text *"},
        {"text\n-", "H2:text"},
        {"- - a", "P-0:\nP-1:a"},
        {"-", "P-0:"},
        {"- a\n  ```\n  code\n  ```", "P-0:a\ncode"},
        {"- a\n\n  | x |\n  | - |", "P-0:a\ntable\n|h P:x |"},
        {"-      code", "C-0: code"},
        {"1. a\n   1. b\n2. c", "P#0:a\nP#1:b\nP#0:c"},
        {"- *a*\n- `b`", "P-0:<i>a</>\nP-0:<c>b</>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_sketch(c.markdown), c.expected) << c.markdown;
}

TEST(MarkdownLists, LevelsAndDepthAreBounded)
{
    std::string nested;
    // Item k is indented by 2 * k blanks, just enough to sit inside the one before, which gives
    // levels 0 to 9.
    for (std::size_t k = 0; k < 10; ++k)
        nested += std::string(2 * k, ' ') + "- a\n";
    const auto blocks = parse_markdown(nested).blocks;
    ASSERT_EQ(blocks.size(), 10u);
    EXPECT_EQ(blocks[7].para()->list_level, 7);
    EXPECT_EQ(blocks[8].para()->list_level, 8);
    // The tenth item would be level 9; levels stop at 8 but the item itself is kept.
    EXPECT_EQ(blocks[9].para()->list_level, 8);

    // The item met at depth 32 is no longer parsed: its text stays literal.
    const auto deep = parse_markdown(repeat("- ", 34) + "*x*").blocks;
    // Of the 34 markers one is left over in the text, and its stars are not read as italics
    // either.
    EXPECT_EQ(sketch::para(*deep.back().para()), "P-8:- *x*");
    const auto shallow = parse_markdown(repeat("- ", 32) + "*x*").blocks;
    // With 32 markers all are taken and the stars still work; the level shows 8 because of the
    // bound on levels.
    EXPECT_EQ(sketch::para(*shallow.back().para()), "P-8:<i>x</>");
}

TEST(MarkdownTables, RowSplitting)
{
    // An escaped bar is part of the cell and loses its backslash, and it does not close the row
    // either: "| a \|" gives "a |". After two backslashes the bar does separate. All other
    // backslashes stay in the cell for the inline parser to resolve.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"| x \\| y |", {"x | y"}},
        {"a|b", {"a", "b"}},
        {"|", {""}},
        {"a||b", {"a", "", "b"}},
        {"| a \\|", {"a |"}},
        {"| a \\\\|", {"a \\\\"}},
        {"a \\\\| b", {"a \\\\", "b"}},
        {"a \\x | b", {"a \\x", "b"}},
    };
    for (const auto& [line, cells] : cases)
        EXPECT_EQ(split_table_row(line), cells) << line;
    EXPECT_FALSE(parse_table_delimiter_row("| a | b |"));
    // A single cell that is not made of dashes with optional colons at its ends disqualifies the
    // whole row.
    EXPECT_FALSE(parse_table_delimiter_row("| - | x- |"));
    // A colon on the left alone gives no alignment, the same as no colon at all.
    const auto aligns = parse_table_delimiter_row("|:--|--:|:-:|-|");
    ASSERT_TRUE(aligns);
    EXPECT_EQ(*aligns, (std::vector<std::optional<doc::ParaAlign>>{std::nullopt, doc::ParaAlign::Right,
                                                                   doc::ParaAlign::Center, std::nullopt}));
}

TEST(MarkdownReader, DocumentsGetTheGivenPage)
{
    doc::SectionProps section;
    // A width other than the 612 that read_markdown gives, so the check can tell a passed section
    // from the default one.
    section.pageW = 400;
    const auto document = read_markdown_with_section("# a", section);
    EXPECT_EQ(document.lastSection.pageW, 400);
    EXPECT_EQ(read_markdown("a").lastSection.pageW, 612);
    EXPECT_EQ(read_markdown("a\n\nb").body.size(), 2u);
}

}
}
