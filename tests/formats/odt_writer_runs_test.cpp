// The ODT writer's exact XML: text styles, links, equations and paragraph styles.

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

using namespace odt_writer_fixtures;

// Styles are numbered at first use and looked up by what they hold: x and z are equal and share
// T1, while y has no formatting and gets no span.
TEST(odt_writer_runs, text_styles_are_shared_and_links_checked)
{
    SpanStyle styled;
    styled.bold = true;
    styled.superscript = true;
    styled.color = doc::Rgb{0x1F, 0x4E, 0x79};
    SpanStyle mono;
    // The code flag wins over the font name: Fancy does not reach the attributes, which ask for
    // Courier New.
    mono.code = true;
    mono.font = "Fancy";
    SpanStyle bad_link;
    // A link with this scheme is dropped, but its text and italics stay, so l becomes a plain T3
    // span. The https link is written as text:a with its ampersand escaped, and needs no text
    // style, which leaves three in all.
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
    // The source of the equation is written as ordinary text, x^2, with no formula object; the
    // spaces around it come from the neighbouring runs.
    const std::string xml = body_of({para({text("a "), FlowInline{FlowInline::Equation{"x^2", false}}, text(" b")})});
    EXPECT_EQ(xml, "<text:p text:style-name=\"Standard\">a x^2 b</text:p>\n");
}

TEST(odt_writer_paragraphs, heading_levels_and_paragraph_styles)
{
    // Outline levels are held to 1 to 6, so 7 is written as 6 and 0 as 1. In the style name, _20_
    // stands for a space.
    FlowPara h7 = para({text("a")});
    h7.kind = ParaKind::Heading;
    h7.heading_level = 7;
    FlowPara h0 = h7;
    h0.heading_level = 0;
    FlowPara centred = para({text("c")});
    centred.align = doc::ParaAlign::Center;
    centred.rtl = true;
    // An equal copy finds P1 again, so c and its copy need one style between them and the rule
    // takes P2.
    FlowPara again = centred;
    // A rule is written as an empty paragraph whose style draws a line along its bottom edge.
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
