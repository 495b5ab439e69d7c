/*
 * Checks the Markdown writer on hand-built flow blocks and inlines against the exact text
 * expected. Small builders make styled spans, paragraphs, list items and tables, and whole
 * documents are first built from the blocks and then written. The routines for inlines, code
 * spans, link targets and line starts are also called directly. The last two tests send the
 * written text back through the reader, so they depend on both sides agreeing.
 */
#include "formats/markdown/markdown_writer.h"

#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/markdown/markdown_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::markdown {
namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

// Bold comes first and has no default, so italic alone is styled(false, true).
SpanStyle styled(bool bold, bool italic = false, bool strike = false)
{
    SpanStyle style;
    style.bold = bold;
    style.italic = italic;
    style.strike = strike;
    return style;
}

SpanStyle linked(std::string_view target, bool bold = false)
{
    SpanStyle style = styled(bold);
    style.link = std::string(target);
    return style;
}

SpanStyle code_style()
{
    SpanStyle style;
    style.code = true;
    return style;
}

// The text goes into one span as it is, line breaks and tabs included, so the inline cases show
// what the writer itself makes of them.
FlowInline span(std::string_view text, SpanStyle style = {}) { return FlowInline{flow::FlowSpan{std::string(text), style}}; }

FlowPara para(std::string_view text, ParaKind kind = ParaKind::Normal)
{
    FlowPara p;
    p.kind = kind;
    flow::push_text_run(p.inlines, text, SpanStyle{});
    return p;
}

FlowPara heading(std::string_view text, std::uint8_t level)
{
    FlowPara p = para(text, ParaKind::Heading);
    p.heading_level = level;
    return p;
}

// The paragraph kind is separate from the list kind, so a list item can also be code.
FlowPara item(std::string_view text, ListKind kind, std::uint8_t level, ParaKind para_kind = ParaKind::Normal)
{
    FlowPara p = para(text, para_kind);
    p.list = kind;
    p.list_level = level;
    return p;
}

// A column span above 1 stands for the further columns too; the row then needs no filler cells of
// its own.
FlowCell cell(std::vector<FlowBlock> blocks, std::uint32_t col_span = 1)
{
    FlowCell c;
    c.blocks = std::move(blocks);
    c.col_span = col_span;
    return c;
}

FlowTable table(std::vector<std::vector<FlowCell>> rows)
{
    FlowTable t;
    for (auto& cells : rows)
        t.rows.push_back(FlowRow{std::move(cells)});
    return t;
}

// The blocks pass through a real document before they are written, so an expected text shows the
// effect of that conversion as well as of the writer.
std::string markdown_of(std::vector<FlowBlock> blocks)
{
    flow::FlowDoc flow;
    flow.blocks = std::move(blocks);
    return write_markdown(flow::blocks_to_document(flow, doc::SectionProps{}));
}

TEST(MarkdownInlineWriter, InlineTable)
{
    struct Case {
        std::vector<FlowInline> inlines;
        bool in_table;
        std::string expected;
    };
    // Only format and alt text are set, which is enough: the writer names the target "image." plus
    // the format and does not put the data into the text.
    flow::FlowImage logo;
    logo.format = "png";
    logo.alt = "Logo";
    // Blanks at the edge of a styled span move outside the markers, since "** x **" would not read
    // as bold. A style shared by neighbours stays open across them, as bold does in "**a*b***",
    // and a link encloses the styles of its parts. A bar is escaped only in a table, but there
    // even inside code, because rows are split before code is read. A target that is not allowed
    // leaves just its text, and underline, superscript and colour are dropped.
    const std::vector<Case> cases = {
        {{span(" x ", styled(true))}, false, " **x** "},
        {{span("   ", styled(true))}, false, "   "},
        {{span("a", styled(true)), span("b", styled(true, true))}, false, "**a*b***"},
        {{span("x", styled(true, true)), span("y", styled(false, true))}, false, "***x****y*"},
        {{span("s", styled(false, false, true))}, false, "~~s~~"},
        {{span("x*y_z")}, false, "x\\*y\\_z"},
        {{span("1 + 2 = 3 #!()")}, false, "1 + 2 = 3 #!()"},
        {{span("a&<>[]\\`|~\f\x0e")}, false, "a\\&\\<\\>\\[\\]\\\\\\`\\|\\~"},
        {{span("a`b", code_style())}, false, "``a`b``"},
        {{span("`a", code_style())}, false, "`` `a ``"},
        {{span("", code_style())}, false, "``"},
        {{span("a|b", code_style())}, true, "`a\\|b`"},
        {{span("a|b", code_style())}, false, "`a|b`"},
        {{span("a|b")}, true, "a\\|b"},
        {{span("c", [] { auto s = code_style(); s.bold = true; return s; }())}, false, "**`c`**"},
        {{span("a", linked("http://x")), span("b", linked("http://x", true))}, false, "[a**b**](http://x)"},
        {{span("a", linked("http://x y"))}, false, "[a](<http://x y>)"},
        {{span("a", linked("javascript:alert(1)"))}, false, "a"},
        {{FlowInline{logo}}, false, "![Logo](image.png)"},
        {{FlowInline{FlowInline::DrawingText{"Chart"}}}, false, "![Chart]()"},
        {{FlowInline{FlowInline::Bookmark{"Intro 2!"}}}, false, "<a id=\"Intro2\"></a>"},
        {{span("a\nb")}, false, "a\\\nb"},
        {{span("a\tb")}, false, "a    b"},
        {{span("u", [] { SpanStyle s; s.underline = true; s.superscript = true; s.color = doc::Rgb{1, 2, 3}; return s; }())},
         false,
         "u"},
        {{span("x", linked("http://x", true)), FlowInline{logo}}, false, "[**x**](http://x)![Logo](image.png)"},
        {{FlowInline{FlowInline::Equation{"a_b", false}}}, false, "a\\_b"},
        // Wide blanks at a line's edges are references, which no reader trims; inside a line they stay.
        {{span("\u3000\u3000x\u00A0y\u2002")}, false, "&#x3000;&#x3000;x\u00A0y&#x2002;"},
        {{span(" \u00A0a\n\u3000b \u2009\nc")}, false, " &#xA0;a\\\n&#x3000;b &#x2009;\\\nc"},
        {{span("\u2002\u2002")}, true, "&#x2002;&#x2002;"},
        {{span("a\\\n\u00A0")}, false, "a\\\\\\\n&#xA0;"},
        {{span("\u3000", code_style())}, false, "`\u3000`"},
        {{span("a\n# b", code_style())}, false, "`a # b`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_markdown_inlines(c.inlines, c.in_table), c.expected) << c.expected;
}

TEST(MarkdownInlineWriter, SmallRoutines)
{
    EXPECT_EQ(markdown_code_span(""), "``");
    // A reader takes one blank off each end of a code span, so text with blanks at both ends gets
    // one more on each side.
    EXPECT_EQ(markdown_code_span(" a "), "`  a  `");
    // Text of blanks alone is not trimmed by a reader, so it needs no padding.
    EXPECT_EQ(markdown_code_span("  "), "`  `");
    // The longest run inside is two backticks, so the fence takes three; the padding keeps the
    // last backtick of the text apart from the closing fence.
    EXPECT_EQ(markdown_code_span("a``b`"), "``` a``b` ```");
    EXPECT_EQ(markdown_link_destination("http://x"), "http://x");
    // A target with parentheses goes between angle brackets, and the characters that would end
    // such a form early, "<", ">" and the line break, are left out.
    EXPECT_EQ(markdown_link_destination("a(b)<c>\nd"), "<a(b)cd>");
}

// Covers text that would turn into a heading, quote, list item or rule merely because it starts a
// line.
TEST(MarkdownLineStart, ProtectionTable)
{
    // A marker counts only before a blank or the line's end, so "3." is escaped while "3.5" and
    // "-a" are not. Four columns of indent would make code, so a longer indent is cut to three
    // blanks, with tabs counted as columns: " \t# a" becomes three blanks and "\# a". One
    // backslash is enough for "***", as the rule needs all three.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"# a", "\\# a"},
        {"> a", "\\> a"},
        {"3. x", "3\\. x"},
        {"12) x", "12\\) x"},
        {"3.", "3\\."},
        {"3.5", "3.5"},
        {"-", "\\-"},
        {"- a", "\\- a"},
        {"+ a", "\\+ a"},
        {"=x", "\\=x"},
        {"-a", "-a"},
        {"***", "\\***"},
        {"_ _ _", "\\_ _ _"},
        {"    x", "   x"},
        {"\tx", "   x"},
        {" \t# a", "   \\# a"},
        {"  x", "  x"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(escape_markdown_line_start(line), expected) << line;
}

TEST(MarkdownWriter, DocumentTable)
{
    struct Case {
        std::vector<FlowBlock> blocks;
        std::string expected;
    };
    FlowPara centred = para("h2");
    centred.align = doc::ParaAlign::Center;
    FlowCell merged_cell = cell({});
    // The cell is empty and marked as covered by a merge; its column must still be written, or the
    // row would come out too short.
    merged_cell.merged = true;
    // Lines after a break are indented by the marker's width, two for "- " and three for "1. ", so
    // they stay in the item. Nested items go in by four blanks. Numbering starts again after any
    // paragraph in between, even an empty one that is not written itself. Code paragraphs in a row
    // share a fence, while quotes in a row are kept apart by a blank line. The first table row
    // always becomes the header, a cell spanning two columns is followed by an empty one, and
    // paragraphs within a cell are joined by "<br>".
    const std::vector<Case> cases = {
        {{}, "\n"},
        {{para("")}, "\n"},
        {{para("a"), para("b")}, "a\n\nb\n"},
        {{para("a\n\n"), item("b\n ", ListKind::Bullet, 0)}, "a\n\n- b\n"},
        {{para("a\n1. b\n# c"), item("d\n- e", ListKind::Bullet, 0)}, "a\\\n1\\. b\\\n\\# c\n\n- d\\\n  \\- e\n"},
        {{heading("H", 9)}, "###### H\n"},
        {{heading("a\nb", 2)}, "## a b\n"},
        {{para("T", ParaKind::Title)}, "# T\n"},
        {{para("a\nb", ParaKind::Quote), para("c", ParaKind::Quote)}, "> a\\\n> b\n\n> c\n"},
        {{para("", ParaKind::Rule)}, "---\n"},
        {{para("# not"), para("> not"), para("3. x"), para("    x")}, "\\# not\n\n\\> not\n\n3\\. x\n\n   x\n"},
        {{item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 0)}, "- a\n- b\n"},
        {{item("a", ListKind::Ordered, 0), item("b", ListKind::Ordered, 1), item("c", ListKind::Ordered, 1),
          item("d", ListKind::Ordered, 0)},
         "1. a\n    1. b\n    2. c\n2. d\n"},
        {{item("a", ListKind::Ordered, 0), para("p"), item("b", ListKind::Ordered, 0)}, "1. a\n\np\n\n1. b\n"},
        {{item("a", ListKind::Ordered, 0), para(""), item("b", ListKind::Ordered, 0)}, "1. a\n\n1. b\n"},
        {{item("a", ListKind::Bullet, 0), item("b", ListKind::Ordered, 0)}, "- a\n1. b\n"},
        {{item("a\nb", ListKind::Bullet, 0), item("c\nd", ListKind::Ordered, 0)}, "- a\\\n  b\n1. c\\\n   d\n"},
        {{item("--", ListKind::Bullet, 0)}, "- \\--\n"},
        {{item("x`y", ListKind::Bullet, 0, ParaKind::Code)}, "- ``x`y``\n"},
        {{para("a``b`", ParaKind::Code), para("``", ParaKind::Code)}, "````\na``b`\n``\n````\n"},
        {{para("x", ParaKind::Code)}, "```\nx\n```\n"},
        {{table({{cell({para("h1")}), cell({centred})}, {cell({para("a")}), cell({para("b")})}})},
         "| h1 | h2 |\n| --- | :---: |\n| a | b |\n"},
        {{table({{cell({para("h")}, 2)}, {cell({para("a")}), cell({para("b")})}, {cell({para("c")})}})},
         "| h |  |\n| --- | --- |\n| a | b |\n| c |  |\n"},
        {{table({{cell({para("a"), para("b|c")})}})}, "| a<br>b\\|c |\n| --- |\n"},
        {{table({{cell({para("a")}), merged_cell}})}, "| a |  |\n| --- | --- |\n"},
        {{table({{cell({FlowBlock{table({{cell({para("x")}), cell({para("y*")})}})}})}})}, "| x y\\*<br> |\n| --- |\n"},
        {{table({}), para("a")}, "a\n"},
        {{item("a", ListKind::Bullet, 0), table({{cell({para("t")})}})}, "- a\n\n| t |\n| --- |\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markdown_of(c.blocks), c.expected) << c.expected;
}

TEST(MarkdownWriter, WrittenTextReadsBackTheSame)
{
    // The source is already in the writer's own form, with four blanks before a nested item and
    // "---" for a rule. That allows the stricter check that the first trip gives back the source
    // itself; a change in the writer's layout has to be made here as well.
    const std::string source =
        "# Title *it*\n\nSome **bold**, `code`, ~~gone~~ and [a link](http://x.org).\n\n"
        "- one\n    - two\n- three\n1. first\n2. second\n\n> quoted\n\n```\ncode line\n```\n\n"
        "| a | b |\n| --- | ---: |\n| 1 | 2 |\n\n---\n\nx\\*y <a id=\"mark\"></a>\n";
    const std::string once = write_markdown(read_markdown(source));
    EXPECT_EQ(write_markdown(read_markdown(once)), once);
    EXPECT_EQ(once, source);
}

// A reader trims blanks at the edges of lines and cells; the wide ones of a document survive the trip.
TEST(MarkdownWriter, WideBlanksAtLineEdgesReadBack)
{
    // One text each for wide blanks at the start, at the end and right after a line break.
    const std::vector<std::string> texts = {"\u3000\u3000indented", "filler\u2002\u2002", "a\n\u00A0b"};
    for (const auto& text : texts) {
        // The same text is written as a paragraph and as the only cell of a table, since lines and
        // cells are trimmed by separate rules.
        const std::string markdown = markdown_of({FlowBlock(para(text)), FlowBlock(table({{cell({FlowBlock(para(text))})}}))});
        const auto blocks = flow::export_blocks(read_markdown(markdown), flow::Revisions::Drop).blocks;
        // Stops the test here if the table is missing, because the lines below index the second
        // block.
        ASSERT_GE(blocks.size(), 2u) << markdown;
        EXPECT_EQ(flow::para_text(*blocks[0].para()), text) << markdown;
        EXPECT_EQ(flow::para_text(*blocks[1].table()->rows[0].cells[0].blocks[0].para()), text) << markdown;
    }
}

}
}
