// The ODT writer's exact XML: runs, spaces and styles, lists, tables, tracked changes, and the
// package around the body.

#include "odt_test_package.h"

#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRevision;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

FlowInline text(std::string t, SpanStyle style = {}) { return FlowInline{FlowSpan{std::move(t), std::move(style)}}; }

FlowPara para(std::vector<FlowInline> inlines)
{
    FlowPara p;
    p.inlines = std::move(inlines);
    return p;
}

std::string body_of(const std::vector<FlowBlock>& blocks, OdtWriter* out_writer = nullptr)
{
    OdtWriter writer;
    writer.now_unix_seconds = 1700000000;
    std::string out;
    write_odt_blocks(writer, blocks, 0, out);
    close_odt_change(writer.pending, out);
    if (out_writer)
        *out_writer = writer;
    return out;
}

TEST(odt_escape, characters_and_lengths)
{
    EXPECT_EQ(escape_xml_text("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(escape_xml_text(std::string("t\tl\nr\rx\x01\x7F") + "\xC2\x85" + "\xEF\xBF\xBE" + "\xEF\xBF\xBF" + "é"),
              "t\tl\nrx\xC3\xA9");
    // Sequences at the edges of the dropped characters and of well-formed UTF-8.
    const struct {
        std::string in;
        std::string out;
    } sequences[] = {
        {"a\xC2\x9F" "b", "ab"},                                   // the last C1 control
        {"\xC2\xA0\xDF\xBF", "\xC2\xA0\xDF\xBF"},                  // no-break space, U+07FF
        {"\xC2", "\xEF\xBF\xBD"},                                  // cut at the end
        {"\xC3(", "\xEF\xBF\xBD("},                                // not followed by a continuation
        {"\xE0\xA0\x80\xEE\x80\x80", "\xE0\xA0\x80\xEE\x80\x80"},  // U+0800, U+E000
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // a surrogate
        {"\xE1\x80", "\xEF\xBF\xBD"},                              // cut at the end
        {"\xE1\x80" "A", "\xEF\xBF\xBD" "A"},
        {"\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD"},    // U+FFFD stays, U+FFFE and U+FFFF go
        {"\xF0\x9F\x98\x80<", "\xF0\x9F\x98\x80&lt;"},
        {"\xD8\xB3\xD9\x84&\xD8\xA7", "\xD8\xB3\xD9\x84&amp;\xD8\xA7"},
    };
    for (const auto& c : sequences)
        EXPECT_EQ(escape_xml_text(c.in), c.out) << c.in;
    struct Length {
        float points;
        const char* text;
    };
    for (const Length& l : {Length{36, "36pt"}, Length{0.5f, "0.5pt"}, Length{12.25f, "12.25pt"}, Length{0, "0pt"},
                            Length{612.25f, "612.25pt"}, Length{595.2756f, "595.28pt"}})
        EXPECT_EQ(format_odt_points(l.points), l.text);
    EXPECT_EQ(format_utc_time(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(format_utc_time(-5), "1970-01-01T00:00:00Z");
}

TEST(odt_writer_runs, spaces_tabs_and_line_breaks)
{
    struct Case {
        const char* name;
        std::vector<FlowInline> runs;
        const char* xml;
    };
    const std::vector<Case> cases = {
        {"two spaces inside", {text("a  b")}, R"(<text:p text:style-name="Standard">a <text:s text:c="1"/>b</text:p>)"},
        {"two spaces first", {text("  a")}, R"(<text:p text:style-name="Standard"><text:s text:c="2"/>a</text:p>)"},
        {"space across runs", {text("a "), text(" b", SpanStyle{.bold = true})},
         R"(<text:p text:style-name="Standard">a <text:span text:style-name="T1"><text:s text:c="1"/>b</text:span></text:p>)"},
        {"tab, line feed, carriage return", {text("a\tb\nc\rd")},
         R"(<text:p text:style-name="Standard">a<text:tab/>b<text:line-break/>cd</text:p>)"},
        {"empty paragraph", {}, R"(<text:p text:style-name="Standard"></text:p>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_of({para(c.runs)}), std::string(c.xml) + "\n");
    }
}

TEST(odt_writer_runs, text_styles_are_shared_and_links_checked)
{
    SpanStyle styled;
    styled.bold = true;
    styled.superscript = true;
    styled.color = doc::Rgb{0x1F, 0x4E, 0x79};
    SpanStyle mono;
    mono.code = true;
    mono.font = "Fancy";
    SpanStyle bad_link;
    bad_link.link = "javascript:alert(1)";
    bad_link.italic = true;
    SpanStyle good_link;
    good_link.link = "https://example.org/?a&b";
    OdtWriter writer;
    const std::string xml = body_of({para({text("x", styled), text("y"), text("z", styled)}), para({text("m", mono)}),
                                     para({text("l", bad_link), text("g", good_link)})},
                                    &writer);
    EXPECT_EQ(xml,
              "<text:p text:style-name=\"Standard\"><text:span text:style-name=\"T1\">x</text:span>y"
              "<text:span text:style-name=\"T1\">z</text:span></text:p>\n"
              "<text:p text:style-name=\"Standard\"><text:span text:style-name=\"T2\">m</text:span></text:p>\n"
              "<text:p text:style-name=\"Standard\"><text:span text:style-name=\"T3\">l</text:span>"
              "<text:a xlink:type=\"simple\" xlink:href=\"https://example.org/?a&amp;b\">g</text:a></text:p>\n");
    ASSERT_EQ(writer.text_styles.size(), 3u);
    EXPECT_EQ(writer.text_styles[0].attributes,
              R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold" style:text-position="super 58%" fo:color="#1f4e79")");
    EXPECT_EQ(writer.text_styles[1].attributes,
              R"( fo:font-family="'Courier New'" style:font-family-generic="modern" style:font-pitch="fixed")");
}

TEST(odt_writer_runs, equations_become_plain_text)
{
    const std::string xml = body_of({para({text("a "), FlowInline{FlowInline::Equation{"x^2", false}}, text(" b")})});
    EXPECT_EQ(xml, "<text:p text:style-name=\"Standard\">a x^2 b</text:p>\n");
}

TEST(odt_writer_paragraphs, heading_levels_and_paragraph_styles)
{
    FlowPara h7 = para({text("a")});
    h7.kind = ParaKind::Heading;
    h7.heading_level = 7;
    FlowPara h0 = h7;
    h0.heading_level = 0;
    FlowPara centred = para({text("c")});
    centred.align = doc::ParaAlign::Center;
    centred.rtl = true;
    FlowPara again = centred;
    FlowPara rule = para({});
    rule.kind = ParaKind::Rule;
    OdtWriter writer;
    const std::string xml = body_of({h7, h0, centred, again, rule}, &writer);
    EXPECT_EQ(xml,
              "<text:h text:style-name=\"Heading_20_6\" text:outline-level=\"6\">a</text:h>\n"
              "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">a</text:h>\n"
              "<text:p text:style-name=\"P1\">c</text:p>\n<text:p text:style-name=\"P1\">c</text:p>\n"
              "<text:p text:style-name=\"P2\"></text:p>\n");
    ASSERT_EQ(writer.paragraph_styles.size(), 2u);
    EXPECT_EQ(writer.paragraph_styles[0].attributes, R"( fo:text-align="center" style:writing-mode="rl-tb")");
    EXPECT_EQ(writer.paragraph_styles[1].attributes,
              R"( fo:border-bottom="0.75pt solid #a0a0a0" fo:padding-bottom="1pt")");
}

FlowPara item(const char* t, ListKind kind, std::uint8_t level)
{
    FlowPara p = para({text(t)});
    p.list = kind;
    p.list_level = level;
    return p;
}

TEST(odt_writer_lists, nesting_and_groups)
{
    OdtWriter writer;
    const std::string xml =
        body_of({item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 0), item("c", ListKind::Bullet, 2),
                 item("d", ListKind::Ordered, 0)},
                &writer);
    EXPECT_EQ(xml,
              "<text:list text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"Standard\">a</text:p>"
              "</text:list-item><text:list-item><text:p text:style-name=\"Standard\">b</text:p><text:list>"
              "<text:list-item><text:list><text:list-item><text:p text:style-name=\"Standard\">c</text:p>"
              "</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>\n"
              "<text:list text:style-name=\"L2\"><text:list-item><text:p text:style-name=\"Standard\">d</text:p>"
              "</text:list-item></text:list>\n");
    ASSERT_EQ(writer.list_styles.size(), 2u);
    EXPECT_EQ(writer.list_styles[1][0], ListKind::Ordered);
}

FlowCell cell(const char* t, std::uint32_t span = 1)
{
    FlowCell c;
    c.blocks.push_back(para({text(t)}));
    c.col_span = span;
    return c;
}

TEST(odt_writer_tables, columns_filler_cells_and_widths)
{
    FlowTable table;
    table.rows = {FlowRow{{cell("a"), cell("b")}}, FlowRow{{cell("c", 3)}}};
    table.widths = {100, 0, 50};
    OdtWriter writer;
    const std::string xml = body_of({table}, &writer);
    EXPECT_EQ(xml,
              "<table:table table:name=\"Table1\" table:style-name=\"Table1\">"
              "<table:table-column table:style-name=\"Table1.C1\"/><table:table-column table:style-name=\"Table1.C2\"/>"
              "<table:table-column table:style-name=\"Table1.C3\"/><table:table-row>"
              "<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p text:style-name=\"Standard\">a</text:p>\n</table:table-cell>"
              "<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p text:style-name=\"Standard\">b</text:p>\n</table:table-cell>"
              "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell></table:table-row>"
              "<table:table-row><table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\" "
              "table:number-columns-spanned=\"3\"><text:p text:style-name=\"Standard\">c</text:p>\n</table:table-cell>"
              "<table:covered-table-cell/><table:covered-table-cell/></table:table-row></table:table>\n");
    ASSERT_EQ(writer.tables.size(), 1u);
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{156, 156, 156}));

    table.widths = {100, std::numeric_limits<float>::infinity(), 50};
    body_of({table}, &writer);
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{156, 156, 156}));
    table.widths = {100, 200, 50};
    body_of({table}, &writer);
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{100, 200, 50}));
}

TEST(odt_writer_changes, insertions_share_ranges_across_paragraph_marks)
{
    const FlowRevision ann{"Ann", "2024-01-02T03:04:05", 0u};
    SpanStyle inserted;
    inserted.ins = ann;
    FlowPara first = para({text("a", inserted), text("b", inserted)});
    first.mark_ins = ann;
    FlowPara second = para({text("c", inserted), text("d")});
    OdtWriter writer;
    const std::string xml = body_of({first, second}, &writer);
    EXPECT_EQ(xml,
              "<text:p text:style-name=\"Standard\"><text:change-start text:change-id=\"ct1\"/>ab</text:p>\n"
              "<text:p text:style-name=\"Standard\">c<text:change-end text:change-id=\"ct1\"/>d</text:p>\n");
    ASSERT_EQ(writer.changes.size(), 1u);
    EXPECT_EQ(writer.changes[0],
              "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Ann</dc:creator>"
              "<dc:date>2024-01-02T03:04:05</dc:date></office:change-info></text:insertion></text:changed-region>");
}

TEST(odt_writer_changes, deleted_marks_join_paragraphs_and_undated_revisions_take_the_clock)
{
    const FlowRevision bob{"Bob", "", 1u};
    FlowPara a = para({text("A")});
    a.mark_del = bob;
    FlowPara b = para({text("B")});
    b.align = doc::ParaAlign::Right;
    OdtWriter writer;
    const std::string xml = body_of({a, b}, &writer);
    EXPECT_EQ(xml, "<text:p text:style-name=\"Standard\">A<text:change text:change-id=\"ct1\"/>B</text:p>\n");
    ASSERT_EQ(writer.changes.size(), 1u);
    EXPECT_EQ(writer.changes[0],
              "<text:changed-region text:id=\"ct1\"><text:deletion><office:change-info><dc:creator>Bob</dc:creator>"
              "<dc:date>2023-11-14T22:13:20Z</dc:date></office:change-info><text:p text:style-name=\"Standard\">"
              "</text:p><text:p text:style-name=\"P1\"></text:p></text:deletion></text:changed-region>");
}

// ---- the package ----

doc::Document document_of(std::vector<FlowBlock> blocks, doc::SectionProps section = {})
{
    flow::FlowDoc flow;
    flow.blocks = std::move(blocks);
    return flow::blocks_to_document(flow, section);
}

std::string entry(const std::vector<testing::PackageEntry>& entries, std::string_view name)
{
    for (const auto& e : entries)
        if (e.name == name)
            return e.bytes;
    ADD_FAILURE() << "no entry " << name;
    return {};
}

TEST(odt_package_writer, entries_order_mimetype_and_determinism)
{
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                           'R',  0,   0,   0,   2,    0,    0,    0,    2, 8, 2, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 2, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    auto image = [](std::vector<std::uint8_t> bytes) {
        return *flow::image_from_bytes(std::move(bytes), true, true, 10, 10, "");
    };
    doc::Document document = document_of({para({FlowInline{image(png)}, FlowInline{image(jpeg)}})});
    const auto first = write_odt(document, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*write_odt(document, 0), *first);
    // The media type stands at a fixed place: the first local header, its name, then the stored bytes.
    ASSERT_GT(first->size(), 77u);
    EXPECT_EQ(std::string(first->begin() + 30, first->begin() + 77), "mimetypeapplication/vnd.oasis.opendocument.text");

    const auto entries = testing::unzip_entries(*first);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "content.xml", "styles.xml",
                                               "meta.xml", "Pictures/image1.png", "Pictures/image2.jpg"}));
    const std::string manifest = entry(entries, "META-INF/manifest.xml");
    EXPECT_NE(manifest.find("manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
                            "<manifest:file-entry manifest:full-path=\"Pictures/image1.png\" "
                            "manifest:media-type=\"image/png\"/>\n<manifest:file-entry manifest:full-path="
                            "\"Pictures/image2.jpg\" manifest:media-type=\"image/jpeg\"/>"),
              std::string::npos);
}

TEST(odt_package_writer, tracked_changes_element_fonts_pages_and_meta)
{
    doc::SectionProps landscape;
    landscape.pageW = 842;
    landscape.pageH = 595;
    landscape.rtl = true;
    FlowTable table;
    table.rows = {FlowRow{{cell("t")}}};
    doc::Document document = document_of({table, para({text("x")})}, landscape);
    auto& core = document.core.make_mut();
    core.keywords = "alpha; beta,, gamma ";
    core.created = "2024-05-01T10:00:00Z";
    core.creator = "A & B";

    auto entries = testing::unzip_entries(*write_odt(document, 0));
    std::string content = entry(entries, "content.xml");
    EXPECT_EQ(content.find("<text:tracked-changes"), std::string::npos);
    EXPECT_NE(content.find(R"(table:align="margins" style:writing-mode="lr-tb"/>)"), std::string::npos);
    const std::string styles = entry(entries, "styles.xml");
    EXPECT_NE(styles.find(R"(fo:font-family="'Aptos'")"), std::string::npos);
    EXPECT_NE(styles.find(R"(style:print-orientation="landscape" style:writing-mode="rl-tb"/>)"), std::string::npos);
    const std::string meta = entry(entries, "meta.xml");
    EXPECT_NE(meta.find("<meta:initial-creator>A &amp; B</meta:initial-creator><dc:creator>A &amp; B</dc:creator>"
                        "<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword>"
                        "<meta:keyword>gamma</meta:keyword><meta:creation-date>2024-05-01T10:00:00"
                        "</meta:creation-date>"),
              std::string::npos);

    document.settings.make_mut().trackChanges = true;
    document.styles.make_mut().defaultChr.font = "R&D";
    document.lastSection.pageW = 595;
    document.lastSection.pageH = 595;
    document.core.make_mut().created = "ZZ";
    entries = testing::unzip_entries(*write_odt(document, 0));
    content = entry(entries, "content.xml");
    EXPECT_NE(content.find("<office:text>\n<text:tracked-changes text:track-changes=\"true\"></text:tracked-changes>\n"),
              std::string::npos);
    EXPECT_NE(entry(entries, "styles.xml").find(R"(fo:font-family="'R&amp;D'")"), std::string::npos);
    EXPECT_NE(entry(entries, "styles.xml").find(R"(style:print-orientation="portrait")"), std::string::npos);
    EXPECT_NE(entry(entries, "meta.xml").find("<meta:creation-date></meta:creation-date>"), std::string::npos);
}

TEST(odt_package_writer, what_we_write_reads_back)
{
    const FlowRevision ann{"Ann", "2024-01-02T03:04:05Z", std::nullopt};
    SpanStyle inserted;
    inserted.ins = ann;
    SpanStyle deleted;
    deleted.del = ann;
    FlowPara p = para({text("keep "), text("new", inserted), text(" old", deleted), text("  spaced  out")});
    FlowTable table;
    table.rows = {FlowRow{{cell("a", 2)}}, FlowRow{{cell("b"), cell("c")}}};
    const auto bytes = write_odt(document_of({p, table, item("i", ListKind::Ordered, 1)}), 0);
    ASSERT_TRUE(bytes.has_value());
    const auto read = read_odt_package(*bytes);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->blocks.size(), 3u);
    const FlowPara& back = *read->blocks[0].para();
    EXPECT_EQ(flow::para_text(back), "keep new old  spaced  out");
    ASSERT_EQ(back.inlines.size(), 4u);
    EXPECT_TRUE(std::get<FlowSpan>(back.inlines[1].value).style.ins);
    EXPECT_TRUE(std::get<FlowSpan>(back.inlines[2].value).style.del);
    const FlowTable* t = read->blocks[1].table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows[0].cells.size(), 1u);
    EXPECT_EQ(t->rows[0].cells[0].col_span, 2u);
    EXPECT_EQ(read->blocks[2].para()->list, ListKind::Ordered);
    EXPECT_EQ(read->blocks[2].para()->list_level, 1);
}

}
}
