#include "formats/html/html_writer.h"

#include "doc/construct.h"
#include "formats/mathml/mathml_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

FlowInline span(std::string text, SpanStyle style = {}) { return {FlowSpan{std::move(text), std::move(style)}}; }

FlowPara para(std::string text, ParaKind kind = ParaKind::Normal)
{
    FlowPara p;
    if (!text.empty())
        p.inlines.push_back(span(std::move(text)));
    p.kind = kind;
    return p;
}

FlowPara item(std::string text, ListKind list, std::uint8_t level)
{
    FlowPara p = para(std::move(text));
    p.list = list;
    p.list_level = level;
    return p;
}

FlowCell cell(std::vector<FlowBlock> blocks)
{
    FlowCell c;
    c.blocks = std::move(blocks);
    return c;
}

FlowTable one_row(std::vector<FlowCell> cells)
{
    FlowTable t;
    t.rows.push_back(FlowRow{std::move(cells)});
    return t;
}

std::string blocks_html(const std::vector<FlowBlock>& blocks)
{
    std::string out;
    write_html_blocks(blocks, out, 0);
    return out;
}

constexpr std::string_view kTd = "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">";

const std::string kHead = "<!DOCTYPE html>\n"
                          "<html lang=\"en\">\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          "<meta name=\"generator\" content=\"Norvel Calvera\">\n"
                          "<title></title>\n";
const std::string kStyleSheet =
    "<style>\n"
    "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
    "margin:2em auto;padding:0 1em}\n"
    "table{border-collapse:collapse;margin:0.5em 0}\n"
    "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
    "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

TEST(html_writer, document_frame)
{
    flow::FlowDoc empty;
    EXPECT_EQ(write_html_document(empty, "en"), kHead + kStyleSheet + "</body>\n</html>\n");

    flow::FlowDoc props;
    props.title = "Bread & Butter <\"x\">";
    props.author = "O'Brien";
    props.subject = "S";
    props.keywords = "K";
    props.description = "D";
    props.created = "2024-01-01T10:00";
    props.blocks.push_back(para("Hi"));
    EXPECT_EQ(write_html_document(props, "ar\"x"),
              "<!DOCTYPE html>\n<html lang=\"ar&quot;x\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta name=\"generator\" content=\"Norvel Calvera\">\n"
              "<title>Bread &amp; Butter &lt;&quot;x&quot;&gt;</title>\n"
              "<meta name=\"author\" content=\"O'Brien\">\n"
              "<meta name=\"description\" content=\"D\">\n"
              "<meta name=\"keywords\" content=\"K\">\n"
              "<meta name=\"subject\" content=\"S\">\n" +
                  kStyleSheet + "<p>Hi</p>\n</body>\n</html>\n");
}

TEST(html_writer, notes_follow_the_body_linked_both_ways)
{
    FlowPara in_note = para("Said <so>.");
    in_note.rtl = true;
    FlowPara second = para("More");
    FlowInline::Note footnote{{in_note, second}, "1", "", false};
    FlowInline::Note custom{{item("listed", ListKind::Bullet, 0)}, "*", "*", false};
    FlowInline::Note endnote{{}, "i", "", true};
    FlowPara body = para("Text");
    body.inlines.push_back(FlowInline{footnote});
    body.inlines.push_back(span(" and"));
    body.inlines.push_back(FlowInline{endnote});
    body.inlines.push_back(FlowInline{custom});
    flow::FlowDoc doc;
    doc.blocks.push_back(body);
    doc.blocks.push_back(one_row({cell({para("cell")})}));
    doc.blocks.back().table()->rows[0].cells[0].blocks[0].para()->inlines.push_back(FlowInline{footnote});
    EXPECT_EQ(write_html_document(doc, "en"),
              kHead + kStyleSheet +
                  "<p>Text<a class=\"sdfootnoteanc\" id=\"sdfootnote1anc\" href=\"#sdfootnote1sym\"><sup>1</sup></a>"
                  " and<a class=\"sdendnoteanc\" id=\"sdendnote1anc\" href=\"#sdendnote1sym\"><sup>i</sup></a>"
                  "<a class=\"sdfootnoteanc\" id=\"sdfootnote2anc\" href=\"#sdfootnote2sym\" sdfixed><sup>*</sup></a></p>\n"
                  "<table style=\"border-collapse:collapse\">\n<tr>" +
                  std::string(kTd) +
                  "cell<a class=\"sdfootnoteanc\" id=\"sdfootnote3anc\" href=\"#sdfootnote3sym\"><sup>1</sup></a>"
                  "</td></tr>\n</table>\n"
                  "<div id=\"sdfootnote1\"><p class=\"sdfootnote\" dir=\"rtl\"><a class=\"sdfootnotesym\" "
                  "id=\"sdfootnote1sym\" href=\"#sdfootnote1anc\">1</a> Said &lt;so&gt;.</p>\n<p>More</p>\n</div>\n"
                  "<div id=\"sdfootnote2\"><p class=\"sdfootnote\"><a class=\"sdfootnotesym\" id=\"sdfootnote2sym\" "
                  "href=\"#sdfootnote2anc\">*</a> </p>\n<ul><li>listed</li></ul>\n</div>\n"
                  "<div id=\"sdfootnote3\"><p class=\"sdfootnote\" dir=\"rtl\"><a class=\"sdfootnotesym\" id=\"sdfootnote3sym\" "
                  "href=\"#sdfootnote3anc\">1</a> Said &lt;so&gt;.</p>\n<p>More</p>\n</div>\n"
                  "<div id=\"sdendnote1\"><p class=\"sdendnote\"><a class=\"sdendnotesym\" id=\"sdendnote1sym\" "
                  "href=\"#sdendnote1anc\">i</a> </p>\n</div>\n"
                  "</body>\n</html>\n");
}

TEST(html_writer, language_comes_from_the_default_character_properties)
{
    doc::Document document = doc::document_from_plain_text("Hi");
    document.styles.make_mut().defaultChr.lang.reset();
    EXPECT_EQ(write_html(document), kHead + kStyleSheet + "<p>Hi</p>\n</body>\n</html>\n");
    EXPECT_EQ(write_html_fragment(document), "<meta charset=\"utf-8\"><p>Hi</p>\n");

    document.styles.make_mut().defaultChr.lang = "ar-EG";
    const std::string html = write_html(document);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"ar-EG\">\n")) << html;
    // The fragment carries no language.
    EXPECT_EQ(write_html_fragment(document), "<meta charset=\"utf-8\"><p>Hi</p>\n");
    // An empty tag is no language.
    document.styles.make_mut().defaultChr.lang = "";
    EXPECT_TRUE(write_html(document).starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
}

TEST(html_writer, paragraphs_headings_quotes_and_code)
{
    FlowPara centred = para("c");
    centred.align = doc::ParaAlign::Center;
    centred.page_break_before = true;
    FlowPara heading0 = para("h", ParaKind::Heading);
    FlowPara heading9 = para("h", ParaKind::Heading);
    heading9.heading_level = 9;
    FlowPara heading3 = para("h", ParaKind::Heading);
    heading3.heading_level = 3;
    heading3.align = doc::ParaAlign::Justify;
    FlowPara rtl = para("\u0645");
    rtl.rtl = true;
    rtl.align = doc::ParaAlign::Right;
    FlowPara rtl_heading = para("\u0645", ParaKind::Heading);
    rtl_heading.rtl = true;
    FlowPara ltr = para("l");
    ltr.rtl = false;
    FlowPara left = para("l");
    left.align = doc::ParaAlign::Left;

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    const Case cases[] = {
        {"two paragraphs", {para("a"), para("b")}, "<p>a</p>\n<p>b</p>\n"},
        {"empty paragraph", {para("")}, "<p>&nbsp;</p>\n"},
        {"centred with break",
         {centred},
         "<p style=\"text-align:center;break-before:page;page-break-before:always\">c</p>\n"},
        {"left gives no style", {left}, "<p>l</p>\n"},
        {"headings", {heading0, heading9, heading3},
         "<h1>h</h1>\n<h6>h</h6>\n<h3 style=\"text-align:justify\">h</h3>\n"},
        {"title and rule", {para("t", ParaKind::Title), para("gone", ParaKind::Rule)}, "<h1>t</h1>\n<hr>\n"},
        {"right to left", {rtl, rtl_heading, ltr},
         "<p dir=\"rtl\" style=\"text-align:right\">\u0645</p>\n<h1 dir=\"rtl\">\u0645</h1>\n<p>l</p>\n"},
        {"quote runs",
         {para("q1", ParaKind::Quote), para("q2", ParaKind::Quote), para("n"), para("q3", ParaKind::Quote)},
         "<blockquote>\n<p>q1</p>\n<p>q2</p>\n</blockquote>\n<p>n</p>\n<blockquote>\n<p>q3</p>\n</blockquote>\n"},
        {"code run", {para("x<y", ParaKind::Code), para("z", ParaKind::Code)},
         "<pre><code>x&lt;y\nz</code></pre>\n"},
        {"code run ends at a list item", {para("x", ParaKind::Code), item("i", ListKind::Bullet, 0)},
         "<pre><code>x</code></pre>\n<ul><li>i</li></ul>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

TEST(html_writer, list_runs)
{
    FlowPara heading_item = item("h", ListKind::Ordered, 0);
    heading_item.kind = ParaKind::Heading;
    FlowPara labelled_heading = heading_item;
    labelled_heading.heading_level = 2;
    labelled_heading.label = "Chapter <1>";
    const auto numbered = [](std::string text, doc::NumFormat format, std::uint32_t number, std::uint8_t level = 0) {
        FlowPara p = item(std::move(text), ListKind::Ordered, level);
        p.list_format = format;
        p.list_number = number;
        p.label = "x";  // spelled out only for headings
        return p;
    };
    FlowPara rtl_item = item("r", ListKind::Bullet, 0);
    rtl_item.rtl = true;
    rtl_item.align = doc::ParaAlign::Center;

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    const Case cases[] = {
        {"nested and back",
         {item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 1), item("c", ListKind::Bullet, 0)},
         "<ul><li>a<ul><li>b</li></ul></li>\n<li>c</li></ul>\n"},
        {"skipped level", {item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 2)},
         "<ul><li>a<ul><li><ul><li>b</li></ul></li></ul></li></ul>\n"},
        {"kind change", {item("a", ListKind::Bullet, 0), item("b", ListKind::Ordered, 0)},
         "<ul><li>a</li></ul><ol><li>b</li></ol>\n"},
        {"first item deep", {item("a", ListKind::Ordered, 1)}, "<ol><li><ol><li>a</li></ol></li></ol>\n"},
        {"levels above 8 count as 8", {item("a", ListKind::Bullet, 12), item("b", ListKind::Bullet, 8)},
         "<ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li>a</li>\n<li>b"
         "</li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul>\n"},
        {"a numbered heading is a heading", {heading_item}, "<h1>h</h1>\n"},
        {"with its label spelled out", {labelled_heading, item("a", ListKind::Ordered, 0)},
         "<h2>Chapter &lt;1&gt; h</h2>\n<ol><li>a</li></ol>\n"},
        {"type and start", {numbered("a", doc::NumFormat::LowerLetter, 3), numbered("b", doc::NumFormat::LowerLetter, 4)},
         "<ol type=\"a\" start=\"3\"><li>a</li>\n<li>b</li></ol>\n"},
        {"types", {numbered("a", doc::NumFormat::UpperLetter, 1), numbered("b", doc::NumFormat::LowerRoman, 1, 1),
                   numbered("c", doc::NumFormat::UpperRoman, 1, 2), numbered("d", doc::NumFormat::OrdinalText, 1, 3),
                   numbered("e", doc::NumFormat::Decimal, 2, 4)},
         "<ol type=\"A\"><li>a<ol type=\"i\"><li>b<ol type=\"I\"><li>c<ol><li>d<ol start=\"2\"><li>e"
         "</li></ol></li></ol></li></ol></li></ol></li></ol>\n"},
        {"a restarted count", {numbered("a", doc::NumFormat::Decimal, 1), numbered("b", doc::NumFormat::Decimal, 2),
                               numbered("c", doc::NumFormat::Decimal, 1)},
         "<ol><li>a</li>\n<li>b</li>\n<li value=\"1\">c</li></ol>\n"},
        {"a skipped level has no count", {numbered("a", doc::NumFormat::LowerLetter, 5, 1)},
         "<ol><li><ol type=\"a\" start=\"5\"><li>a</li></ol></li></ol>\n"},
        {"item attributes", {rtl_item}, "<ul><li dir=\"rtl\" style=\"text-align:center\">r</li></ul>\n"},
        {"table ends the run", {item("a", ListKind::Bullet, 0), one_row({cell({para("t")})})},
         "<ul><li>a</li></ul>\n<table style=\"border-collapse:collapse\">\n<tr>" + std::string(kTd) +
             "t</td></tr>\n</table>\n"},
        {"paragraph ends the run", {item("a", ListKind::Bullet, 0), para("p")}, "<ul><li>a</li></ul>\n<p>p</p>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

TEST(html_writer, tables)
{
    const std::string open = "<table style=\"border-collapse:collapse\">\n";
    const std::string td(kTd);

    FlowTable borderless = one_row({cell({para("a")})});
    borderless.borderless = true;

    FlowCell header = cell({para("h")});
    header.header = true;
    header.col_span = 2;
    FlowCell wide = cell({para("w")});
    wide.col_span = 100;
    wide.row_span = 3;
    wide.shading = doc::Rgb{255, 204, 0};

    FlowPara right = para("r");
    right.align = doc::ParaAlign::Right;
    FlowPara right_break = right;
    right_break.page_break_before = true;
    FlowPara rtl = para("\u0645");
    rtl.rtl = true;
    FlowTable rtl_table = one_row({cell({rtl})});
    rtl_table.rtl = true;

    FlowTable spans;
    FlowCell top = cell({para("t")});
    top.row_span = 2;
    FlowCell covered = cell({para("hidden")});
    covered.merged = true;
    spans.rows.push_back(FlowRow{{top, cell({para("b")})}});
    spans.rows.push_back(FlowRow{{covered, cell({para("c")})}});

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    const Case cases[] = {
        {"two cells", {one_row({cell({para("a")}), cell({para("b")})})},
         open + "<tr>" + td + "a</td>" + td + "b</td></tr>\n</table>\n"},
        {"borderless", {borderless},
         open + "<tr><td style=\"padding:4px 6px;vertical-align:top\">a</td></tr>\n</table>\n"},
        {"spans and shading", {one_row({header, wide})},
         open +
             "<tr><th colspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">h</th>"
             "<td colspan=\"100\" rowspan=\"3\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;"
             "background-color:#FFCC00\">w</td></tr>\n</table>\n"},
        {"merged cells write nothing", {spans},
         open +
             "<tr><td rowspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">t</td>" +
             td + "b</td></tr>\n<tr>" + td + "c</td></tr>\n</table>\n"},
        {"two paragraphs in a cell", {one_row({cell({para("x"), para("y")})})},
         open + "<tr>" + td + "\n<p>x</p>\n<p>y</p>\n</td></tr>\n</table>\n"},
        {"empty cell paragraph", {one_row({cell({para("")})})}, open + "<tr>" + td + "</td></tr>\n</table>\n"},
        {"cell without blocks", {one_row({cell({})})}, open + "<tr>" + td + "\n</td></tr>\n</table>\n"},
        {"aligned simple cell", {one_row({cell({right})})},
         open +
             "<tr><td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:right\">r</td>"
             "</tr>\n</table>\n"},
        {"page break makes a cell not simple", {one_row({cell({right_break})})},
         open + "<tr>" + td +
             "\n<p style=\"text-align:right;break-before:page;page-break-before:always\">r</p>\n</td></tr>\n"
             "</table>\n"},
        {"right to left table", {rtl_table},
         "<table dir=\"rtl\" style=\"border-collapse:collapse\">\n<tr><td dir=\"rtl\" style=\"border:1px solid "
         "#999;padding:4px 6px;vertical-align:top\">\u0645</td></tr>\n</table>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

TEST(html_writer, tables_nest_eight_deep_and_no_deeper)
{
    // Nine tables, each in the only cell of the one around it.
    FlowBlock block = one_row({cell({para("deep")})});
    for (int i = 0; i < 8; ++i)
        block = one_row({cell({block})});
    const std::string html = blocks_html({block});
    std::size_t tables = 0;
    for (std::size_t at = html.find("<table"); at != std::string::npos; at = html.find("<table", at + 1))
        ++tables;
    EXPECT_EQ(tables, 8u);
    EXPECT_EQ(html.find("deep"), std::string::npos);
    // The innermost written cell is still there, empty.
    EXPECT_NE(html.find(std::string(kTd) + "\n</td>"), std::string::npos);
}

TEST(html_writer, spans)
{
    SpanStyle formatted;
    formatted.bold = true;
    formatted.italic = true;
    formatted.link = "notes.html";
    SpanStyle unsafe = formatted;
    unsafe.link = "javascript:alert(1)";
    SpanStyle slashes;
    slashes.link = "//evil.example/x";
    SpanStyle backslashes;
    backslashes.link = "\\\\server\\share";
    SpanStyle css;
    css.color = doc::Rgb{255, 0, 0};
    css.background = doc::Rgb{255, 255, 0};
    css.size = 10.5f;
    css.font = "Foundry's Sans";
    SpanStyle sizes12;
    sizes12.size = 12;
    SpanStyle sizes1025;
    sizes1025.size = 10.25f;
    SpanStyle bad_size;
    bad_size.size = std::numeric_limits<float>::quiet_NaN();
    SpanStyle both_scripts;
    both_scripts.superscript = true;
    both_scripts.subscript = true;
    SpanStyle sub;
    sub.subscript = true;
    SpanStyle all;
    all.underline = true;
    all.strike = true;
    all.code = true;
    SpanStyle bold;
    bold.bold = true;
    SpanStyle linked;
    linked.link = "https://example.com/?a=1&b=\"2\"";
    SpanStyle inserted;
    inserted.ins = flow::FlowRevision{"A & B", "2024-05-01T10:00:00Z", 3};
    inserted.bold = true;
    SpanStyle deleted;
    deleted.del = flow::FlowRevision{"", "", std::nullopt};
    deleted.link = "notes.html";
    SpanStyle both;
    both.ins = flow::FlowRevision{"I", "", std::nullopt};
    both.del = flow::FlowRevision{"D", "", std::nullopt};

    struct Case {
        const char* name;
        std::vector<FlowInline> inlines;
        std::string html;
    };
    const Case cases[] = {
        {"two spaces", {span("a  b")}, "a &nbsp;b"},
        {"space flag starts clear per span", {span("a "), span(" b", bold)}, "a <strong> b</strong>"},
        {"three spaces", {span("a   b")}, "a &nbsp;&nbsp;b"},
        {"line feed then space", {span("\n x")}, "<br>&nbsp;x"},
        {"tab", {span("x\ty")}, "x<span style=\"white-space:pre\">\t</span>y"},
        {"tab clears the flag", {span(" \t z")}, " <span style=\"white-space:pre\">\t</span> z"},
        {"escaped text", {span("<b>&\f\x0e'")}, "&lt;b&gt;&amp;'"},
        {"link and formatting", {span("n", formatted)}, "<a href=\"notes.html\"><strong><em>n</em></strong></a>"},
        {"unsafe link dropped", {span("n", unsafe)}, "<strong><em>n</em></strong>"},
        {"two slashes dropped", {span("n", slashes)}, "n"},
        {"two backslashes dropped", {span("n", backslashes)}, "n"},
        {"link escaped", {span("l", linked)}, "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\">l</a>"},
        {"css", {span("c", css)},
         "<span style=\"color:#FF0000;background-color:#FFFF00;font-size:10.5pt;font-family:'Foundrys "
         "Sans'\">c</span>"},
        {"whole size", {span("c", sizes12)}, "<span style=\"font-size:12pt\">c</span>"},
        {"two decimals", {span("c", sizes1025)}, "<span style=\"font-size:10.25pt\">c</span>"},
        {"size that is no number", {span("c", bad_size)}, "c"},
        {"superscript wins", {span("2", both_scripts)}, "<sup>2</sup>"},
        {"subscript", {span("2", sub)}, "<sub>2</sub>"},
        {"tag order", {span("x", all)}, "<u><s><code>x</code></s></u>"},
        {"empty span keeps its tags", {span("", bold)}, "<strong></strong>"},
        {"insertion outside the rest", {span("i", inserted)},
         "<ins datetime=\"2024-05-01T10:00:00Z\" data-author=\"A &amp; B\"><strong>i</strong></ins>"},
        {"anonymous deletion", {span("d", deleted)}, "<del><a href=\"notes.html\">d</a></del>"},
        {"inserted then deleted shows as deleted", {span("x", both)}, "<del data-author=\"D\">x</del>"},
        {"a note has no place in phrasing content alone", {FlowInline{FlowInline::Note{{}, "1", "", false}}}, ""},
        {"bookmark", {FlowInline{FlowInline::Bookmark{"intro"}}}, "<a id=\"intro\"></a>"},
        {"drawing text", {FlowInline{FlowInline::DrawingText{"a \"box\""}}}, "<img alt=\"a &quot;box&quot;\">"},
        {"equation", {FlowInline{FlowInline::Equation{"a<b", false}}},
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi>"
         "</mrow><annotation encoding=\"application/x-unicodemath\">a&lt;b</annotation></semantics></math>"},
        {"display equation", {FlowInline{FlowInline::Equation{"x", true}}},
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><semantics><mrow><mi>x</mi></mrow>"
         "<annotation encoding=\"application/x-unicodemath\">x</annotation></semantics></math>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_html_inlines(c.inlines), c.html);
    }
}

TEST(html_writer, images_are_data_urls_in_css_pixels)
{
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'a', 'b', 'c'});
    struct Case {
        std::string format;
        float width;
        float height;
        std::string html;
    };
    const Case cases[] = {
        {"png", 72, 36, "<img src=\"data:image/png;base64,YWJj\" alt=\"A &amp; B\" width=\"96\" height=\"48\">"},
        {"tiff", 0.375f, 1.125f,
         "<img src=\"data:application/octet-stream;base64,YWJj\" alt=\"A &amp; B\" width=\"1\" height=\"2\">"},
        {"jpeg", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
         "<img src=\"data:image/jpeg;base64,YWJj\" alt=\"A &amp; B\" width=\"0\" height=\"2147483647\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        flow::FlowImage image;
        image.format = c.format;
        image.alt = "A & B";
        image.data = bytes;
        image.width = c.width;
        image.height = c.height;
        EXPECT_EQ(write_html_inlines(std::vector<FlowInline>{FlowInline{image}}), c.html);
    }
}

}
}
