#include "formats/rtf/rtf_writer.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::SpanStyle;

FlowPara para_of(std::string_view text, SpanStyle style = {})
{
    FlowPara para;
    flow::push_text_run(para.inlines, text, style);
    return para;
}

FlowPara list_item(std::string_view text, ListKind kind, std::uint8_t level)
{
    FlowPara para = para_of(text);
    para.list = kind;
    para.list_level = level;
    return para;
}

std::string body_of(const std::vector<FlowBlock>& blocks, RtfWriter* writer_out = nullptr)
{
    RtfWriter writer;
    writer.fonts.emplace_back("Aptos");
    std::string out;
    write_rtf_blocks(writer, blocks, false, "\\par", 0, out);
    if (writer_out)
        *writer_out = writer;
    return out;
}

std::string document_rtf(const std::vector<FlowBlock>& blocks)
{
    flow::FlowDoc flow;
    flow.blocks = blocks;
    return write_rtf(flow::blocks_to_document(flow, doc::SectionProps{}));
}

bool contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

TEST(rtf_writer, escaping)
{
    struct Case {
        std::string_view text;
        std::string_view rtf;
    };
    const Case cases[] = {
        {"a\tb\nc\fd", "a\\tab b\\line c\\page d"},
        {"\\{}", "\\\\\\{\\}"},
        {"\u00A0\u00AD\u2011", "\\~\\-\\_"},
        {"é", "\\u233?"},
        {"\U0001F600", "\\u-10179?\\u-8704?"},
        {"ا", "\\u1575?"},
        {"a\rb\x7f" "c\x01", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(rtf_escape(c.text), c.rtf);
    }
}

TEST(rtf_writer, frame_and_registries)
{
    EXPECT_EQ(body_of({}), "\\pard\\plain \\par\n");

    const std::string plain = document_rtf({FlowBlock(para_of("x"))});
    EXPECT_TRUE(plain.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "));
    EXPECT_FALSE(contains(plain, "{\\*\\listtable"));
    EXPECT_FALSE(contains(plain, "{\\*\\listoverridetable"));
    EXPECT_FALSE(contains(plain, "{\\*\\revtbl"));
    EXPECT_TRUE(contains(plain, "{\\*\\generator Norvel Calvera;}"));
    EXPECT_TRUE(contains(plain, "\\paperw12240\\paperh15840\\margl1440"));
    EXPECT_TRUE(plain.ends_with("}\n"));
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));

    RtfWriter writer;
    EXPECT_EQ(rtf_font_index(writer, "Arial"), 0u);
    EXPECT_EQ(rtf_font_index(writer, "ARIAL"), 0u);
    EXPECT_EQ(rtf_font_index(writer, "Times"), 1u);
    EXPECT_EQ(writer.fonts[0], "Arial");
    EXPECT_EQ(rtf_color_index(writer, {1, 2, 3}), 1u);
    EXPECT_EQ(rtf_color_index(writer, {4, 5, 6}), 2u);
    EXPECT_EQ(rtf_color_index(writer, {1, 2, 3}), 1u);
    EXPECT_EQ(rtf_author_index(writer, "  "), 0u);
    ASSERT_TRUE(writer.authors);
    EXPECT_EQ(rtf_author_index(writer, " Ann "), 1u);
    EXPECT_EQ(rtf_author_index(writer, "Ann"), 1u);

    SpanStyle anonymous;
    anonymous.ins = flow::FlowRevision{"", "2024-03-05T09:07:00Z", std::nullopt};
    SpanStyle semicolon;
    semicolon.del = flow::FlowRevision{"Doe; J.", "", std::nullopt};
    const std::string revised = document_rtf({FlowBlock(para_of("new", anonymous)), FlowBlock(para_of("old", semicolon))});
    EXPECT_TRUE(contains(revised, "{\\*\\revtbl {Unknown;}{Doe, J.;}}"));
    EXPECT_TRUE(contains(revised, "\\revised\\revauth0\\revdttm"));
    EXPECT_TRUE(contains(revised, "\\deleted\\revauthdel1 old"));
}

TEST(rtf_writer, runs_links_and_sizes)
{
    struct Case {
        SpanStyle style;
        std::string_view expected;
    };
    SpanStyle big;
    big.size = 5000;
    SpanStyle tiny;
    tiny.size = 0.5f;
    SpanStyle unsafe;
    unsafe.link = "javascript:alert(1)";
    SpanStyle quoted;
    quoted.link = "http://a.example/?q=\"x\"";
    SpanStyle code;
    code.code = true;
    code.bold = true;
    const Case cases[] = {
        {big, "{\\fs3276 t}"},
        {tiny, "{\\fs2 t}"},
        {unsafe, "{\\ul\\cf1 t}"},
        {quoted, "{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/?q=%22x%22\"}}{\\fldrslt{{\\ul\\cf1 t}}}}"},
        {code, "{\\b\\f1 t}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        RtfWriter writer;
        const std::string body = body_of({FlowBlock(para_of("t", c.style))}, &writer);
        EXPECT_TRUE(contains(body, c.expected)) << body;
    }
    RtfWriter writer;
    (void)body_of({FlowBlock(para_of("t", unsafe))}, &writer);
    ASSERT_EQ(writer.colours.size(), 1u);
    EXPECT_EQ(writer.colours[0], (std::array<std::uint8_t, 3>{5, 99, 193}));

    FlowPara heading = para_of("h");
    heading.kind = flow::ParaKind::Heading;
    heading.heading_level = 9;
    EXPECT_TRUE(contains(body_of({FlowBlock(heading)}), "\\pard\\plain\\s6\\outlinelevel5\\ql\\sb240\\sa80\\keepn\\b\\fs22 h\\par"));

    FlowPara arabic = para_of("مرحبا");
    arabic.rtl = true;
    const std::string rtl = body_of({FlowBlock(arabic)});
    EXPECT_TRUE(rtl.starts_with("\\pard\\plain\\rtlpar"));
    const std::string wrapped = "{\\rtf1 " + rtl + "}";
    auto back = parse_rtf({reinterpret_cast<const std::uint8_t*>(wrapped.data()), wrapped.size()});
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->flow.blocks.front().para());
    EXPECT_EQ(back->flow.blocks.front().para()->rtl, true);
}

TEST(rtf_writer, lists_get_their_own_definitions)
{
    RtfWriter writer;
    const std::string body = body_of({FlowBlock(list_item("a", ListKind::Bullet, 0)),
                                      FlowBlock(list_item("b", ListKind::Bullet, 1)),
                                      FlowBlock(para_of("between")),
                                      FlowBlock(list_item("c", ListKind::Bullet, 0)),
                                      FlowBlock(list_item("d", ListKind::Ordered, 0)),
                                      FlowBlock(list_item("e", ListKind::Ordered, 1))},
                                     &writer);
    ASSERT_EQ(writer.lists.size(), 3u);
    EXPECT_TRUE(contains(body, "\\ls1\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain \\u8226?\\tab} a"));
    EXPECT_TRUE(contains(body, "\\ls1\\ilvl1\\fi-360\\li1440"));
    EXPECT_TRUE(contains(body, "\\ls2\\ilvl0"));
    EXPECT_TRUE(contains(body, "\\ls3\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain 1.\\tab} d"));
    EXPECT_EQ(writer.lists[2][0], 1);
}

TEST(rtf_writer, tables)
{
    FlowTable table;
    FlowRow header;
    for (const char* text : {"a", "b", "c"}) {
        FlowCell cell;
        cell.blocks.emplace_back(para_of(text));
        cell.header = true;
        header.cells.push_back(std::move(cell));
    }
    FlowRow spanning;
    FlowCell wide;
    wide.col_span = 2;
    wide.blocks.emplace_back(para_of("wide"));
    FlowCell last;
    spanning.cells = {wide, last};
    table.rows = {header, spanning};
    const std::string body = body_of({FlowBlock(table)});
    EXPECT_TRUE(contains(body, "\\trowd\\trgaph108\\trleft0\\trhdr"));
    EXPECT_TRUE(contains(body, "\\cellx3120"));
    EXPECT_TRUE(contains(body, "\\cellx6240"));
    EXPECT_TRUE(contains(body, "\\cellx9360\n\\pard\\plain\\intbl\\ql {\\b a}\\cell\n")) << body;
    EXPECT_TRUE(contains(body, "\\clbrdrr\\brdrs\\brdrw10\\cellx6240\\clbrdrt"));
    EXPECT_TRUE(contains(body, "\\pard\\plain\\intbl \\cell\n\\row\n"));

    // A table in a cell is flattened into the cell's paragraphs.
    FlowTable outer;
    FlowRow row;
    FlowCell cell;
    cell.blocks.emplace_back(para_of("before"));
    cell.blocks.emplace_back(table);
    row.cells.push_back(cell);
    outer.rows.push_back(row);
    const std::string nested = body_of({FlowBlock(outer)});
    EXPECT_EQ(std::count(nested.begin(), nested.end(), '\n'), 7);
    EXPECT_TRUE(contains(nested, "\\intbl\\ql c\\par\n\\pard\\plain\\intbl\\ql wide\\cell\n\\row\n"));
}

// Header cells are bold in what is written, as nothing else marks them in RTF; only the cell's own
// paragraphs, and the cell itself is left as it was.
TEST(rtf_writer, header_cells_are_written_bold)
{
    SpanStyle italic;
    italic.italic = true;
    FlowTable inner;
    inner.rows.emplace_back();
    inner.rows[0].cells.emplace_back();
    inner.rows[0].cells[0].blocks.emplace_back(para_of("inner"));
    FlowCell cell;
    cell.header = true;
    FlowPara mixed = para_of("plain");
    flow::push_text_run(mixed.inlines, " slanted", italic);
    cell.blocks.emplace_back(mixed);
    cell.blocks.emplace_back(inner);

    const auto copy = rtf_cell_blocks(cell);
    ASSERT_EQ(copy.size(), 2u);
    const auto& inlines = copy[0].para()->inlines;
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[0].value).style.bold);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[1].value).style.bold);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[1].value).style.italic);
    EXPECT_EQ(copy[1], cell.blocks[1]) << "a nested table keeps its own runs";
    EXPECT_FALSE(std::get<FlowSpan>(cell.blocks[0].para()->inlines[0].value).style.bold) << "the cell is not changed";

    cell.header = false;
    EXPECT_EQ(rtf_cell_blocks(cell), cell.blocks);
}

TEST(rtf_writer, pictures)
{
    FlowPara para;
    flow::FlowImage image;
    image.format = "png";
    image.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xAB});
    image.width = 10;
    image.height = 5;
    para.inlines.push_back(FlowInline{image});
    const std::string body = body_of({FlowBlock(para)});
    EXPECT_TRUE(contains(body, "{\\pict\\pngblip\\picw1\\pich1\\picwgoal200\\pichgoal100\nab\n}"));

    image.format = "gif";
    para.inlines = {FlowInline{image}};
    EXPECT_FALSE(contains(body_of({FlowBlock(para)}), "\\pict"));
}

TEST(rtf_writer, documents_read_back_with_their_text_and_structure)
{
    doc::Document document = doc::document_from_plain_text("Première ligne\nسطر عربي\n\U0001F600 {braces} \\ back");
    doc::make_block_mut(document.body[1]).paragraph()->edit().props().bidi = true;
    const std::string rtf = write_rtf(document);
    const auto back = read_rtf({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
    ASSERT_TRUE(back);
    const auto first = flow::export_blocks(document, flow::Revisions::Keep);
    const auto second = flow::export_blocks(*back, flow::Revisions::Keep);
    ASSERT_EQ(first.blocks.size(), second.blocks.size());
    for (std::size_t i = 0; i < first.blocks.size(); ++i) {
        EXPECT_EQ(flow::para_text(*first.blocks[i].para()), flow::para_text(*second.blocks[i].para()));
    }
    EXPECT_EQ(second.blocks[1].para()->rtl, true);
}

}
}
