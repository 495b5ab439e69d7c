// The ODT reader on packages zipped in the test: the package level and metadata, the styles and
// page layouts, the body, and tracked changes.

#include "odt_test_package.h"

#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using testing::content_xml;
using testing::styles_xml;
using testing::text_package;
using testing::zip_entries;

OdtReadResult read_body(const std::string& body, const std::string& automatic = "", const std::string& styles = "")
{
    auto result = read_odt_package(text_package(content_xml(body, automatic), styles));
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return result ? std::move(*result) : OdtReadResult{};
}

std::vector<std::string> texts(const std::vector<FlowBlock>& blocks)
{
    std::vector<std::string> out;
    for (const FlowBlock& block : blocks)
        out.push_back(block.para() ? flow::para_text(*block.para()) : std::string("<table>"));
    return out;
}

const FlowSpan& span_at(const FlowPara& para, std::size_t i) { return std::get<FlowSpan>(para.inlines.at(i).value); }

std::string png_header(std::uint32_t width, std::uint32_t height)
{
    std::string out = "\x89PNG\r\n\x1A\n";
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    out += "IHDR";
    be32(width);
    be32(height);
    out += std::string("\x08\x02\x00\x00\x00", 5);
    be32(0);
    return out;
}

// ---- package and metadata ----

TEST(odt_package, failures_carry_the_three_texts_and_the_encrypted_one)
{
    const std::string content = content_xml("<text:p>a</text:p>");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message_start;
    };
    const std::vector<Case> cases = {
        {"not a zip", {'h', 'e', 'l', 'l', 'o'}, "ODT: not a valid package ("},
        {"spreadsheet",
         zip_entries({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}),
         "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)"},
        {"no body", zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"styles.xml", "<x/>"}}),
         "ODT: content.xml is missing"},
        {"encrypted",
         zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                      {"META-INF/manifest.xml",
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                       "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
                       "</manifest:file-entry></manifest:manifest>"},
                      {"content.xml", "\x01\x02garbage"}}),
         "ODT: this document is encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = read_odt(c.bytes);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().message.starts_with(c.message_start)) << result.error().message;
        if (c.message_start.ends_with("(")) {
            EXPECT_TRUE(result.error().message.ends_with(")"));
        }
    }
}

TEST(odt_package, templates_and_packages_without_mimetype_open)
{
    const std::string content = content_xml("<text:p>a</text:p>");
    for (const auto& entries : std::vector<std::vector<testing::PackageEntry>>{
             {{"mimetype", "application/vnd.oasis.opendocument.text-template"}, {"content.xml", content}},
             {{"mimetype", "  application/vnd.oasis.opendocument.text\n"}, {"content.xml", content}},
             {{"content.xml", content}},
         }) {
        const auto result = read_odt_package(zip_entries(entries));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(texts(result->blocks), std::vector<std::string>{"a"});
    }
}

TEST(odt_package, an_empty_body_gives_one_empty_paragraph_and_a_cut_body_keeps_what_came_before)
{
    EXPECT_EQ(texts(read_body("").blocks), std::vector<std::string>{""});

    const std::string cut = content_xml("<text:p>one</text:p><text:p>two <text:span>thr");
    auto result = read_odt_package(text_package(cut.substr(0, cut.find("thr") + 3)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(texts(result->blocks), (std::vector<std::string>{"one", "two thr"}));

    const std::string table = content_xml("<table:table><table:table-row><table:table-cell><text:p>c</text:p>"
                                          "</table:table-cell></table:table-row><table:table-row><table:table-cell>");
    result = read_odt_package(text_package(table.substr(0, table.rfind("<table:table-cell>") + 18)));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->blocks.size(), 1u);
    ASSERT_TRUE(result->blocks[0].table());
    EXPECT_EQ(result->blocks[0].table()->rows.size(), 1u);
}

TEST(odt_meta, texts_keywords_and_dates)
{
    const auto meta = [](const std::string& inner) {
        const std::string xml = std::string("<office:document-meta ") + testing::kNs + "><office:meta>" + inner +
                                "</office:meta></office:document-meta>";
        return read_odt_meta({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    };
    struct Date {
        const char* in;
        const char* out;
    };
    for (const Date& d : {Date{"2024-05-01T10:20:30.123456789", "2024-05-01T10:20:30Z"},
                          Date{"2024-05-01T10:20:30Z", "2024-05-01T10:20:30Z"},
                          Date{"2024-05-01T10:20:30+02:00", "2024-05-01T10:20:30+02:00"}})
        EXPECT_EQ(meta(std::string("<meta:creation-date>") + d.in + "</meta:creation-date>").created, d.out);
    EXPECT_EQ(meta("<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword>").keywords, "alpha, beta");
    EXPECT_EQ(meta("<dc:title>A &amp; B</dc:title>").title, "A & B");
    EXPECT_EQ(meta("<meta:initial-creator>First</meta:initial-creator><dc:creator>Last</dc:creator>").creator, "First");
    EXPECT_EQ(meta("<dc:creator>Last</dc:creator>").creator, "Last");
    EXPECT_EQ(meta("<dc:subject>S</dc:subject><dc:description>D</dc:description>").description, "D");
}

TEST(odt_package, metadata_and_tracking_reach_the_document)
{
    const std::string meta = std::string("<office:document-meta ") + testing::kNs +
                             "><office:meta><dc:title>T</dc:title><dc:creator>Ann</dc:creator></office:meta>"
                             "</office:document-meta>";
    const auto document = read_odt(text_package(
        content_xml("<text:tracked-changes text:track-changes=\"true\"/><text:p>x</text:p>"), "", meta));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->core->title, "T");
    EXPECT_EQ(document->core->creator, "Ann");
    EXPECT_TRUE(document->settings->trackChanges);
}

// ---- styles and page layouts ----

OdtStyles styles_of(const std::string& xml, bool automatic)
{
    OdtStyles styles;
    read_odt_styles(styles, {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, automatic);
    return styles;
}

std::string text_style(const std::string& name, const std::string& props)
{
    return "<style:style style:name=\"" + name + "\" style:family=\"text\"><style:text-properties " + props +
           "/></style:style>";
}

TEST(odt_styles, lengths)
{
    struct Case {
        const char* text;
        std::optional<float> points;
    };
    for (const Case& c : {Case{"12pt", 12.0f}, Case{"1in", 72.0f}, Case{" 2.54cm ", 72.0f}, Case{"25.4mm", 72.0f},
                          Case{"1pc", 12.0f}, Case{"4px", 3.0f}, Case{"7", 7.0f}, Case{"120%", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"1em", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const auto got = parse_odf_length(c.text);
        ASSERT_EQ(got.has_value(), c.points.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.points);
        }
    }
}

TEST(odt_styles, text_properties)
{
    struct Case {
        const char* props;
        std::function<bool(const OdtStyle&)> holds;
    };
    const std::vector<Case> cases = {
        {"fo:font-weight=\"700\"", [](const OdtStyle& s) { return s.bold == true; }},
        {"fo:font-weight=\"550\"", [](const OdtStyle& s) { return s.bold == false; }},
        {"fo:font-weight=\"bold\"", [](const OdtStyle& s) { return s.bold == true; }},
        {"style:text-position=\"super 58%\"", [](const OdtStyle& s) { return s.superscript == true && s.subscript == false; }},
        {"style:text-position=\"33% 58%\"", [](const OdtStyle& s) { return s.superscript == true; }},
        {"style:text-position=\"-33% 58%\"", [](const OdtStyle& s) { return s.subscript == true && s.superscript == false; }},
        {"style:text-position=\"sub\"", [](const OdtStyle& s) { return s.subscript == true; }},
        {"style:text-position=\"0% 100%\"", [](const OdtStyle& s) { return s.subscript == false && s.superscript == false; }},
        {"fo:font-size=\"12pt\"", [](const OdtStyle& s) { return s.font_size == 12.0f; }},
        {"fo:font-size=\"1in\"", [](const OdtStyle& s) { return s.font_size == 72.0f; }},
        {"fo:font-size=\"0.5pt\"", [](const OdtStyle& s) { return !s.font_size; }},
        {"fo:font-size=\"2000pt\"", [](const OdtStyle& s) { return !s.font_size; }},
        {"fo:font-size=\"120%\"", [](const OdtStyle& s) { return !s.font_size; }},
        {"fo:font-family=\"'DejaVu Sans', Arial\"", [](const OdtStyle& s) { return s.font_family == "DejaVu Sans"; }},
        {"fo:font-family=\"Courier New\"", [](const OdtStyle& s) { return s.monospace == true && !s.font_family; }},
        {"style:font-name=\"Mine\" style:font-pitch=\"fixed\"", [](const OdtStyle& s) { return s.monospace == true; }},
        {"fo:color=\"#1F4E79\"", [](const OdtStyle& s) { return s.color == doc::Rgb{0x1F, 0x4E, 0x79}; }},
        {"fo:background-color=\"rgb(50%, 100%, 0%)\"",
         [](const OdtStyle& s) { return s.background == doc::Rgb{128, 255, 0}; }},
        {"style:text-underline-style=\"none\" style:text-line-through-style=\"solid\"",
         [](const OdtStyle& s) { return s.underline == false && s.strike == true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        const auto styles = styles_of(styles_xml(text_style("S", c.props)), false);
        ASSERT_TRUE(styles.styles.contains("S"));
        EXPECT_TRUE(c.holds(styles.styles.at("S")));
    }
}

TEST(odt_styles, paragraph_list_and_replacement_rules)
{
    const std::string xml = styles_xml(
        "<style:style><style:text-properties fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"Same\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>"
        "<style:style style:name=\"Same\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/></style:style>"
        "<style:style style:name=\"A\"><style:paragraph-properties fo:text-align=\"start\" style:page-number=\"auto\"/></style:style>"
        "<style:style style:name=\"B\"><style:paragraph-properties style:page-number=\"5\"/></style:style>"
        "<style:style style:name=\"C\"><style:paragraph-properties style:page-number=\"99999\"/></style:style>"
        "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"12\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"0\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"3\" style:num-format=\"1\"/>"
        "<text:list-level-style-bullet text:level=\"3\"/></text:list-style>");
    const auto styles = styles_of(xml, false);
    EXPECT_EQ(styles.styles.size(), 4u);  // the nameless one gives nothing
    EXPECT_EQ(styles.styles.at("Same").italic, true);
    EXPECT_FALSE(styles.styles.at("Same").align);
    EXPECT_FALSE(styles.styles.at("Same").bold);
    EXPECT_EQ(styles.styles.at("A").align, doc::ParaAlign::Left);
    EXPECT_EQ(styles.styles.at("A").page_number, OdtPageNumber{});
    EXPECT_EQ(styles.styles.at("B").page_number, OdtPageNumber{5u});
    EXPECT_EQ(styles.styles.at("C").page_number, OdtPageNumber{32767u});
    const auto& list = styles.list_styles.at("L");
    EXPECT_TRUE(list.numbered[9]);
    EXPECT_TRUE(list.numbered[0]);
    EXPECT_FALSE(list.numbered[2]);

    OdtStyles both = styles_of(xml, false);
    const std::string content =
        content_xml("", "<style:style style:name=\"A\"><style:text-properties fo:font-weight=\"bold\"/></style:style>");
    read_odt_styles(both, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, true);
    EXPECT_TRUE(both.styles.at("A").automatic);
    EXPECT_EQ(both.styles.at("A").bold, true);
    EXPECT_FALSE(both.styles.at("A").align);
}

std::string layout(const std::string& name, const std::string& props, const std::string& inner = "")
{
    return "<style:page-layout style:name=\"" + name + "\"><style:page-layout-properties " + props + ">" + inner +
           "</style:page-layout-properties></style:page-layout>";
}

std::string master(const std::string& name, const std::string& layout_name)
{
    return "<style:master-page style:name=\"" + name + "\" style:page-layout-name=\"" + layout_name + "\"/>";
}

doc::SectionProps initial_section(const std::string& layouts, const std::string& masters)
{
    const std::string xml = styles_xml("", layouts, masters);
    const auto pages = read_page_layouts({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    return pages.initial.value_or(default_page_section());
}

TEST(odt_page_layouts, sizes_orientation_margins_and_columns)
{
    struct Case {
        const char* name;
        std::string props;
        std::string inner;
        float w, h;
        bool landscape;
        float margin_left;
        std::uint32_t columns;
        float gap;
    };
    const std::vector<Case> cases = {
        // 32-bit arithmetic: 841.88983, where doubles would give 841.88977.
        {"A4", "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"", "", 21.0f * 72.0f / 2.54f, 29.7f * 72.0f / 2.54f, false, 72, 1, 36},
        {"wide", "fo:page-width=\"30in\" fo:page-height=\"11in\"", "", 1584, 792, true, 72, 1, 36},
        {"width only", "fo:page-width=\"5in\"", "", 612, 792, false, 72, 1, 36},
        {"portrait says portrait", "fo:page-width=\"11in\" fo:page-height=\"8.5in\" style:print-orientation=\"portrait\"",
         "", 792, 612, false, 72, 1, 36},
        {"negative margin", "fo:margin-left=\"-1cm\"", "", 612, 792, false, 72, 1, 36},
        {"huge margin", "fo:margin-left=\"50in\"", "", 612, 792, false, 792, 1, 36},
        {"three columns", "", "<style:columns fo:column-count=\"3\" fo:column-gap=\"0.5cm\"/>", 612, 792, false, 72, 3,
         14.1732f},
        {"one column", "", "<style:columns fo:column-count=\"1\"/>", 612, 792, false, 72, 1, 36},
        {"no columns", "", "<style:columns fo:column-count=\"0\"/>", 612, 792, false, 72, 1, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto section = initial_section(layout("pm", c.props, c.inner), master("Standard", "pm"));
        EXPECT_EQ(section.pageW, c.w);
        EXPECT_EQ(section.pageH, c.h);
        EXPECT_EQ(section.landscape, c.landscape);
        EXPECT_EQ(section.marginLeft, c.margin_left);
        EXPECT_EQ(section.columns.count, c.columns);
        EXPECT_NEAR(section.columns.space, c.gap, 1e-4);
    }
}

TEST(odt_page_layouts, first_master_of_a_name_wins_and_unknown_layouts_are_skipped)
{
    const std::string layouts = layout("a", "fo:page-width=\"4in\" fo:page-height=\"5in\"") +
                                layout("b", "fo:page-width=\"6in\" fo:page-height=\"7in\"");
    const std::string xml = styles_xml("", layouts, master("M", "missing") + master("M", "a") + master("M", "b"));
    const auto pages = read_page_layouts({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    ASSERT_TRUE(pages.initial);
    EXPECT_EQ(pages.initial->pageW, 288);
    EXPECT_EQ(pages.master_pages.at("M").pageW, 288);
}

// ---- body ----

TEST(odt_body, white_space_and_explicit_spaces)
{
    struct Case {
        const char* body;
        const char* text;
    };
    for (const Case& c : {
             Case{"<text:p>  a   \n b  </text:p>", "a b"},
             Case{"<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
             Case{"<text:p>a<text:s text:c=\"0\"/>b<text:s text:c=\"x\"/>c</text:p>", "a b c"},
             Case{"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
             Case{"<text:p>a <text:span> b</text:span></text:p>", "a b"},
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(texts(read_body(c.body).blocks), std::vector<std::string>{c.text});
    }
    const auto many = read_body("<text:p>a<text:s text:c=\"5000\"/>b</text:p>");
    EXPECT_EQ(texts(many.blocks)[0].size(), 1002u);
    // Outside paragraphs, text and space elements are dropped.
    EXPECT_EQ(texts(read_body("<text:list><text:list-item>loose<text:s/><text:tab/></text:list-item></text:list>"
                              "<table:table><table:table-row><table:table-cell>cell<text:tab/></table:table-cell>"
                              "</table:table-row></table:table>")
                        .blocks),
              (std::vector<std::string>{"<table>"}));
}

TEST(odt_body, headings_kinds_and_inherited_formatting)
{
    const std::string styles = styles_xml(
        "<style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\"><style:text-properties "
        "fo:font-weight=\"bold\" fo:font-size=\"16pt\"/></style:style>"
        "<style:style style:name=\"Preformatted_20_Text\"><style:text-properties fo:font-size=\"9pt\" "
        "style:font-name=\"Liberation Mono\"/></style:style>"
        "<style:style style:name=\"A\" style:parent-style-name=\"B\"/><style:style style:name=\"B\" "
        "style:parent-style-name=\"A\"><style:text-properties fo:font-style=\"italic\"/></style:style>");
    const std::string automatic =
        "<style:style style:name=\"P1\" style:parent-style-name=\"Heading_20_2\"><style:text-properties "
        "fo:font-style=\"italic\"/></style:style>";
    const auto result = read_body("<text:h text:outline-level=\"9\">a</text:h><text:h>b</text:h>"
                                  "<text:h text:outline-level=\"0\">c</text:h>"
                                  "<text:p text:style-name=\"Heading_20_2\">d</text:p>"
                                  "<text:p text:style-name=\"P1\">e</text:p>"
                                  "<text:p text:style-name=\"Preformatted_20_Text\"><text:s text:c=\"2\"/>f </text:p>"
                                  "<text:p text:style-name=\"A\">g</text:p>",
                                  automatic, styles);
    ASSERT_EQ(result.blocks.size(), 7u);
    const auto para = [&](std::size_t i) { return *result.blocks[i].para(); };
    EXPECT_EQ(para(0).heading_level, 6);
    EXPECT_EQ(para(1).heading_level, 1);
    EXPECT_EQ(para(2).heading_level, 1);
    EXPECT_EQ(para(3).kind, ParaKind::Heading);
    EXPECT_EQ(para(3).heading_level, 2);
    EXPECT_FALSE(span_at(para(3), 0).style.bold);
    EXPECT_EQ(para(4).heading_level, 2);
    EXPECT_TRUE(span_at(para(4), 0).style.italic);
    EXPECT_FALSE(span_at(para(4), 0).style.bold);
    EXPECT_EQ(para(5).kind, ParaKind::Code);
    EXPECT_EQ(flow::para_text(para(5)), "  f ");
    EXPECT_FALSE(span_at(para(5), 0).style.size);
    EXPECT_FALSE(span_at(para(5), 0).style.code);
    EXPECT_TRUE(span_at(para(6), 0).style.italic);  // the loop ends after two styles
}

// content.xml's automatic styles are read in the body's parse; wherever they stand, the body sees
// all of them, and a body read a second time still has its pictures.
TEST(odt_body, automatic_styles_apply_wherever_content_xml_places_them)
{
    const std::string style = "<style:style style:name=\"P1\" style:parent-style-name=\"H\">"
                              "<style:text-properties fo:font-style=\"italic\"/></style:style>"
                              "<style:style style:name=\"H\" style:default-outline-level=\"3\"/>";
    const std::string body = "<text:p text:style-name=\"P1\">a<draw:frame><draw:image "
                             "xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>";
    const std::string open = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") +
                             testing::kNs + ">";
    const std::string close = "</office:document-content>";
    const struct {
        const char* where;
        std::string content;
    } cases[] = {
        {"before the body", open + "<office:automatic-styles>" + style +
                                "</office:automatic-styles><office:body><office:text>" + body +
                                "</office:text></office:body>" + close},
        {"after the body", open + "<office:body><office:text>" + body +
                               "</office:text></office:body><office:automatic-styles>" + style +
                               "</office:automatic-styles>" + close},
        {"inside the body", open + "<office:body><office:text>" + body + "<office:automatic-styles>" + style +
                                "</office:automatic-styles></office:text></office:body>" + close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto package = zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                          {"content.xml", c.content},
                                          {"Pictures/a.png", png_header(4, 4)}});
        const auto result = read_odt_package(package);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->blocks.size(), 1u);
        const FlowPara& para = *result->blocks[0].para();
        EXPECT_EQ(para.kind, ParaKind::Heading);
        EXPECT_EQ(para.heading_level, 3);
        ASSERT_EQ(para.inlines.size(), 2u);
        EXPECT_TRUE(span_at(para, 0).style.italic);
        EXPECT_TRUE(std::holds_alternative<flow::FlowImage>(para.inlines[1].value));
    }
}

TEST(odt_body, lists_join_paragraphs_of_one_item_and_take_their_kind_from_the_style)
{
    const std::string automatic =
        "<text:list-style style:name=\"N\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
        "</text:list-style>";
    const auto result = read_body("<text:list text:style-name=\"N\"><text:list-item><text:p>a</text:p><text:p>b</text:p>"
                                  "<text:list><text:list-item><text:p>c</text:p></text:list-item></text:list>"
                                  "</text:list-item></text:list><text:list><text:list-item><text:p>d</text:p>"
                                  "</text:list-item></text:list>",
                                  automatic);
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"a\nb", "c", "d"}));
    EXPECT_EQ(result.blocks[0].para()->list, ListKind::Ordered);
    EXPECT_EQ(result.blocks[1].para()->list, ListKind::Bullet);  // level 2 of the style is unnumbered
    EXPECT_EQ(result.blocks[1].para()->list_level, 1);
    EXPECT_EQ(result.blocks[2].para()->list, ListKind::Bullet);
}

TEST(odt_body, tables_spans_covered_cells_and_limits)
{
    const std::string automatic = "<style:style style:name=\"C\"><style:table-cell-properties fo:background-color=\"#ff0000\"/>"
                                  "</style:style>";
    const auto result = read_body(
        "<table:table><table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned=\"3\" "
        "table:style-name=\"C\"><text:p>a</text:p></table:table-cell><table:covered-table-cell/>"
        "<table:covered-table-cell/></table:table-row></table:table-header-rows><table:table-row>"
        "<table:table-cell table:number-rows-spanned=\"2\"><text:p>b</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-spanned=\"99\"/></table:table-row><table:table-row>"
        "<table:covered-table-cell/></table:table-row></table:table>",
        automatic);
    ASSERT_EQ(result.blocks.size(), 1u);
    const auto& rows = result.blocks[0].table()->rows;
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].cells.size(), 1u);
    EXPECT_EQ(rows[0].cells[0].col_span, 3u);
    EXPECT_TRUE(rows[0].cells[0].header);
    EXPECT_EQ(rows[0].cells[0].shading, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(rows[1].cells[0].row_span, 2u);
    EXPECT_EQ(rows[1].cells[1].col_span, 63u);
    EXPECT_FALSE(rows[1].cells[0].header);
    ASSERT_EQ(rows[2].cells.size(), 1u);
    EXPECT_TRUE(rows[2].cells[0].merged);

    std::string wide = "<table:table><table:table-row>";
    for (int i = 0; i < 64; ++i)
        wide += "<table:table-cell><text:p>" + std::to_string(i) + "</text:p></table:table-cell>";
    wide += "</table:table-row></table:table>";
    EXPECT_EQ(read_body(wide).blocks[0].table()->rows[0].cells.size(), 63u);

    std::string nested = "<text:p>x</text:p>";
    for (int i = 0; i < 9; ++i)
        nested = "<table:table><table:table-row><table:table-cell>" + nested +
                 "</table:table-cell></table:table-row></table:table>";
    const auto deep = read_body(nested);
    std::size_t depth = 0;
    const std::vector<FlowBlock>* blocks = &deep.blocks;
    while (!blocks->empty() && (*blocks)[0].table()) {
        ++depth;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(depth, 8u);
    EXPECT_TRUE(blocks->empty());  // the ninth table is skipped with its content
}

TEST(odt_body, pictures_alt_text_and_budget)
{
    const std::string content = content_xml(
        "<text:p>a<draw:frame svg:width=\"2cm\"><draw:image xlink:href=\"./Pictures/a.png\"/>"
        "<svg:title> Title </svg:title></draw:frame>b<draw:frame><draw:image xlink:href=\"Pictures/none.png\"/>"
        "</draw:frame></text:p>");
    const auto package = zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                      {"content.xml", content},
                                      {"Pictures/a.png", png_header(96, 48)}});
    const auto result = read_odt_package(package);
    ASSERT_TRUE(result.has_value());
    const FlowPara& para = *result->blocks.at(0).para();
    ASSERT_EQ(para.inlines.size(), 3u);
    const auto& image = std::get<flow::FlowImage>(para.inlines[1].value);
    EXPECT_NEAR(image.width, 56.6929f, 1e-3);
    EXPECT_NEAR(image.height, 28.3465f, 1e-3);
    EXPECT_EQ(image.alt, "Title");
}

TEST(odt_body, sections_and_master_pages_make_section_breaks)
{
    const std::string styles = styles_xml(
        "", layout("pm1", "fo:page-width=\"8.5in\" fo:page-height=\"11in\"") +
                layout("pm2", "fo:page-width=\"11in\" fo:page-height=\"8.5in\""),
        master("Standard", "pm1") + master("Wide", "pm2"));
    const std::string automatic =
        "<style:style style:name=\"Sect\"><style:section-properties><style:columns fo:column-count=\"2\"/>"
        "</style:section-properties></style:style><style:style style:name=\"One\"><style:section-properties>"
        "<style:columns fo:column-count=\"1\"/></style:section-properties></style:style>"
        "<style:style style:name=\"W\" style:master-page-name=\"Wide\"><style:paragraph-properties style:page-number=\"3\"/></style:style>";
    const auto result = read_body("<text:p>a</text:p><text:section text:style-name=\"Sect\"><text:p>b</text:p>"
                                  "</text:section><text:section text:style-name=\"One\"><text:p>c</text:p></text:section>"
                                  "<text:p text:style-name=\"W\">d</text:p>",
                                  automatic, styles);
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"a", "b", "c", "d"}));
    ASSERT_TRUE(result.blocks[0].para()->section);
    EXPECT_EQ(result.blocks[0].para()->section->columns.count, 1u);
    ASSERT_TRUE(result.blocks[1].para()->section);
    EXPECT_EQ(result.blocks[1].para()->section->columns.count, 2u);
    EXPECT_EQ(result.blocks[1].para()->section->start, doc::SectionStart::Continuous);
    ASSERT_TRUE(result.blocks[2].para()->section);
    EXPECT_EQ(result.blocks[2].para()->section->columns.count, 1u);
    EXPECT_EQ(result.final_section.pageW, 792);
    EXPECT_EQ(result.final_section.pageNumStart, 3u);

    // A body that ends in a section of columns hands that section on as the document's last.
    const auto ending = read_odt(text_package(
        content_xml("<text:p>a</text:p><text:section text:style-name=\"Sect\"><text:p>b</text:p></text:section>",
                    automatic)));
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->lastSection.columns.count, 2u);
}

TEST(odt_body, notes_stay_out_and_text_boxes_follow_their_paragraph)
{
    const auto result = read_body(
        "<text:p>a<text:note><text:note-body><text:p>note</text:p></text:note-body></text:note> b"
        "<draw:frame><draw:text-box><text:p>caption<draw:frame><draw:image xlink:href=\"none.png\"/></draw:frame>"
        "</text:p></draw:text-box></draw:frame> c</text:p><office:annotation><text:p>comment</text:p>"
        "</office:annotation>");
    EXPECT_EQ(texts(result.blocks), (std::vector<std::string>{"a b c", "caption"}));
}

// ---- tracked changes ----

std::string region(const std::string& id, const std::string& kind, const std::string& creator,
                   const std::string& content = "")
{
    return "<text:changed-region text:id=\"" + id + "\"><text:" + kind + "><office:change-info><dc:creator>" +
           creator + "</dc:creator><dc:date>2024-01-02T03:04:05</dc:date></office:change-info>" + content +
           "</text:" + kind + "></text:changed-region>";
}

TEST(odt_changes, tracking_flag)
{
    EXPECT_EQ(read_body("<text:tracked-changes text:track-changes=\"false\"/>").track_changes, false);
    EXPECT_EQ(read_body("<text:tracked-changes/>").track_changes, true);
    EXPECT_EQ(read_body("<text:p/>").track_changes, std::nullopt);
}

TEST(odt_changes, insertions_mark_runs_and_paragraph_marks)
{
    const auto result = read_body("<text:tracked-changes>" + region("i1", "insertion", "Ann") +
                                  "</text:tracked-changes><text:p>x<text:change-start text:change-id=\"i1\"/>"
                                  "<text:change-start text:change-id=\"i1\"/>new</text:p><text:p>more"
                                  "<text:change-end text:change-id=\"i1\"/> old</text:p>");
    ASSERT_EQ(result.blocks.size(), 2u);
    const FlowPara& first = *result.blocks[0].para();
    EXPECT_FALSE(span_at(first, 0).style.ins);
    ASSERT_TRUE(span_at(first, 1).style.ins);
    EXPECT_EQ(*span_at(first, 1).style.ins, (flow::FlowRevision{"Ann", "2024-01-02T03:04:05", 0u}));
    ASSERT_TRUE(first.mark_ins);
    const FlowPara& second = *result.blocks[1].para();
    EXPECT_TRUE(span_at(second, 0).style.ins);
    EXPECT_FALSE(span_at(second, 1).style.ins);  // one change-end closes the one mark
    EXPECT_FALSE(second.mark_ins);
}

TEST(odt_changes, deletions_come_back_at_their_change_point)
{
    const std::string one = region("d1", "deletion", "Bob", "<text:p>old</text:p>");
    auto result = read_body("<text:tracked-changes>" + one + "</text:tracked-changes>"
                            "<text:p>ne<text:change text:change-id=\"d1\"/>w<text:change text:change-id=\"d1\"/></text:p>");
    ASSERT_EQ(result.blocks.size(), 1u);
    const FlowPara& para = *result.blocks[0].para();
    ASSERT_EQ(para.inlines.size(), 3u);
    EXPECT_EQ(span_at(para, 1).text, "old");
    ASSERT_TRUE(span_at(para, 1).style.del);
    EXPECT_EQ(span_at(para, 1).style.del->author, "Bob");
    EXPECT_EQ(span_at(para, 2).text, "w");

    const std::string two = region("d2", "deletion", "Bob",
                                   "<text:p>one</text:p><table:table><table:table-row><table:table-cell><text:p>t</text:p>"
                                   "</table:table-cell></table:table-row></table:table><text:p>two"
                                   "<draw:frame><draw:image xlink:href=\"p.png\"/></draw:frame>"
                                   "<text:bookmark text:name=\"bm\"/></text:p>");
    result = read_body("<text:tracked-changes>" + two + "</text:tracked-changes>"
                       "<text:p>a<text:change text:change-id=\"d2\"/>b</text:p>");
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"aone", "twob"}));
    EXPECT_TRUE(result.blocks[0].para()->mark_del);
    EXPECT_FALSE(result.blocks[1].para()->mark_del);
    const FlowPara& second = *result.blocks[1].para();
    EXPECT_TRUE(std::holds_alternative<FlowInline::Bookmark>(second.inlines.at(1).value));
}

TEST(odt_changes, change_info_is_bounded_and_regions_in_cells_are_skipped)
{
    const std::string long_name(300, 'n');
    auto result = read_body("<text:tracked-changes>" + region("i", "insertion", long_name) +
                            "</text:tracked-changes><text:p><text:change-start text:change-id=\"i\"/>x</text:p>");
    ASSERT_TRUE(span_at(*result.blocks[0].para(), 0).style.ins);
    EXPECT_EQ(span_at(*result.blocks[0].para(), 0).style.ins->author.size(), 256u);

    result = read_body("<table:table><table:table-row><table:table-cell><text:tracked-changes>" +
                       region("i", "insertion", "Ann") +
                       "</text:tracked-changes><text:p><text:change-start text:change-id=\"i\"/>x</text:p>"
                       "</table:table-cell></table:table-row></table:table>");
    const auto& cell = result.blocks[0].table()->rows[0].cells[0];
    EXPECT_FALSE(span_at(*cell.blocks[0].para(), 0).style.ins);
    EXPECT_EQ(result.track_changes, std::nullopt);
}

}
}
