// The ODT writer's exact XML: runs, spaces and styles, and paragraphs.

#include "odt_test_package.h"

#include "odt_writer_fixtures.h"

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

using namespace odt_writer_fixtures;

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

}
}
