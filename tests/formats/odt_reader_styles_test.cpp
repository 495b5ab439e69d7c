// The ODT reader's styles and page layouts, read from parts written in the test.

#include "odt_reader_fixtures.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/odt/odt_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_reader_fixtures;

using testing::content_xml;
using testing::styles_xml;

// ---- styles and page layouts ----

OdtStyles styles_of(const std::string& xml, bool automatic)
{
    // Starts from an empty set on each call, so a test sees just the styles of its own XML. The
    // reader gets a view of xml's bytes, which the caller keeps alive for the whole call.
    OdtStyles styles;
    read_odt_styles(styles, {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, automatic);
    return styles;
}

// Both arguments are pasted into the XML as they are, without escaping, so props has to be a
// well-formed list of attributes with its own quotes.
std::string text_style(const std::string& name, const std::string& props)
{
    return "<style:style style:name=\"" + name + "\" style:family=\"text\"><style:text-properties " + props +
           "/></style:style>";
}

// Lengths come back in points: 2.54cm / 2.54 * 72 = 72, 1pc = 12, and 4px = 3 at three quarters of
// a point per pixel. A bare number counts as points and spaces around the text are ignored.
// Percentages, em, inf, words and the empty text give no value rather than zero, so a caller can
// tell them from a real length of 0.
TEST(odt_styles, lengths)
{
    struct Case {
        const char* text;
        // Empty where the text has to be refused.
        std::optional<float> points;
    };
    for (const Case& c : {Case{"12pt", 12.0f}, Case{"1in", 72.0f}, Case{" 2.54cm ", 72.0f}, Case{"25.4mm", 72.0f},
                          Case{"1pc", 12.0f}, Case{"4px", 3.0f}, Case{"7", 7.0f}, Case{"120%", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"1em", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const auto got = parse_odf_length(c.text);
        // Stops the test on a mismatch, so once got holds a value, *c.points below is known to
        // hold one too.
        ASSERT_EQ(got.has_value(), c.points.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.points);
        }
    }
}

// Reads one text style per case and asks a predicate about the result. The property text itself is
// the trace, so a failure shows which attributes were misread.
TEST(odt_styles, text_properties)
{
    struct Case {
        const char* props;
        // A predicate rather than an expected value, since some cases check two fields at once and
        // others check that a field was left unset.
        std::function<bool(const OdtStyle&)> holds;
    };
    // Limits worth knowing: weight 700 is bold and 550 is not; a raised position clears subscript,
    // a lowered one clears superscript, and 0% clears both. Sizes of 0.5pt, 2000pt and a
    // percentage without a parent leave no font size. The first family of a list is taken without
    // its quotes, while Courier New turns into the monospace flag and leaves no family. In
    // rgb(50%, 100%, 0%) the half is 127.5, which rounds up to 128.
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
        // An ASSERT, because at() in the next line would throw for a style that was not stored.
        ASSERT_TRUE(styles.styles.contains("S"));
        EXPECT_TRUE(c.holds(styles.styles.at("S")));
    }
}

// One sheet holds several rules side by side: a style without a name is skipped, a repeated name
// replaces the earlier style, and page numbers and list levels out of range are pulled to the
// nearest limit. The second half reads another part into the same set to show that replacement
// works across parts too.
TEST(odt_styles, paragraph_list_and_replacement_rules)
{
    // "Same" appears in two families to show that styles are keyed by name alone. List "L" uses
    // level 12 and level 0, both outside 1 to 10, and gives level 3 twice, first as a number and
    // then as a bullet.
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
    // The later "Same" replaces the earlier one as a whole: italic is there, but the alignment of
    // the first is gone rather than merged in.
    EXPECT_EQ(styles.styles.at("Same").italic, true);
    EXPECT_FALSE(styles.styles.at("Same").align);
    EXPECT_FALSE(styles.styles.at("Same").bold);
    EXPECT_EQ(styles.styles.at("A").align, doc::ParaAlign::Left);
    // "auto" still gives a page number entry, one that names no number; 5 is kept as it is and
    // 99999 is cut to 32767.
    EXPECT_EQ(styles.styles.at("A").page_number, OdtPageNumber{});
    EXPECT_EQ(styles.styles.at("B").page_number, OdtPageNumber{5u});
    EXPECT_EQ(styles.styles.at("C").page_number, OdtPageNumber{32767u});
    const auto& list = styles.list_styles.at("L");
    // Levels count from 1 in the file and from 0 here. Level 12 is clamped to 10 and lands in slot
    // 9, level 0 is raised to 1 and lands in slot 0, and slot 2 follows the bullet, the later of
    // the two entries for level 3.
    EXPECT_TRUE(list.numbered[9]);
    EXPECT_TRUE(list.numbered[0]);
    EXPECT_FALSE(list.numbered[2]);

    // The same set is filled twice, first with common styles and then with automatic ones from a
    // content part.
    OdtStyles both = styles_of(xml, false);
    const std::string content =
        content_xml("", "<style:style style:name=\"A\"><style:text-properties fo:font-weight=\"bold\"/></style:style>");
    read_odt_styles(both, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, true);
    // The automatic "A" takes the place of the common "A" completely, so the start alignment read
    // before is lost and only the bold weight remains.
    EXPECT_TRUE(both.styles.at("A").automatic);
    EXPECT_EQ(both.styles.at("A").bold, true);
    EXPECT_FALSE(both.styles.at("A").align);
}

// Returns the section of the page layout the reader picks for the start of the document. When it
// picks none, the default page section stands in, so a caller can't tell that case from a layout
// that spells out the defaults.
doc::SectionProps initial_section(const std::string& layouts, const std::string& masters)
{
    // The first argument, for styles, stays empty: only layouts and masters matter here.
    const std::string xml = styles_xml("", layouts, masters);
    OdtStyles styles;
    const auto pages =
        read_odt_styles_and_layouts(styles, {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    return pages.initial.value_or(default_page_section());
}

// Each case writes one page layout, and what it leaves out or gets wrong is expected at its
// default: 612 by 792 points, margins of 72, one column, a gap of 36.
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
    // "wide" asks for 30in = 2160 points and is cut to 1584; being wider than high makes it
    // landscape. A stated portrait orientation outranks that comparison, as 792 by 612 shows. A
    // width without a height is ignored, so both stay at the default. A negative margin falls back
    // to 72, while 50in = 3600 is cut to 792. A column count of 0 gives one column.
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
        // The master refers to the layout by the name "pm"; a layout that no master names would
        // not reach the section.
        const auto section = initial_section(layout("pm", c.props, c.inner), master("Standard", "pm"));
        // Compared exactly, so the expected sizes must be computed with the same float steps as
        // the reader's.
        EXPECT_EQ(section.pageW, c.w);
        EXPECT_EQ(section.pageH, c.h);
        EXPECT_EQ(section.landscape, c.landscape);
        EXPECT_EQ(section.marginLeft, c.margin_left);
        EXPECT_EQ(section.columns.count, c.columns);
        // The expected gap is a rounded decimal, 0.5 / 2.54 * 72 = 14.17323, so this one needs a
        // tolerance.
        EXPECT_NEAR(section.columns.space, c.gap, 1e-4);
    }
}

// Three masters share the name "M". The first points at a layout that does not exist and must not
// claim the name; the second then takes it, and the third comes too late to replace it.
TEST(odt_page_layouts, first_master_of_a_name_wins_and_unknown_layouts_are_skipped)
{
    const std::string layouts = layout("a", "fo:page-width=\"4in\" fo:page-height=\"5in\"") +
                                layout("b", "fo:page-width=\"6in\" fo:page-height=\"7in\"");
    const std::string xml = styles_xml("", layouts, master("M", "missing") + master("M", "a") + master("M", "b"));
    OdtStyles styles;
    const auto pages =
        read_odt_styles_and_layouts(styles, {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    ASSERT_TRUE(pages.initial);
    // 4in * 72 = 288, the width of layout "a"; layout "b" would give 432.
    EXPECT_EQ(pages.initial->pageW, 288);
    EXPECT_EQ(pages.master_pages.at("M").pageW, 288);
}

// ---- the document's own look of paragraphs and headings ----

// A default style, "Standard", a body text style and headings as LibreOffice writes them: heading
// sizes as percentages of their parent's.
const std::string kDocumentStyles =
    "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-top=\"0in\"/>"
    "<style:text-properties style:font-name=\"Liberation Serif\" fo:font-size=\"12pt\"/></style:default-style>"
    "<style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"Text_20_body\" style:display-name=\"Text body\" style:family=\"paragraph\" "
    "style:parent-style-name=\"Standard\"><style:paragraph-properties fo:margin-top=\"0in\" "
    "fo:margin-bottom=\"0.0972in\" fo:line-height=\"115%\" fo:margin-left=\"0.5in\" fo:text-indent=\"-0.25in\"/>"
    "</style:style>"
    "<style:style style:name=\"Heading\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
    "<style:paragraph-properties fo:margin-top=\"0.1665in\" fo:margin-bottom=\"0.0835in\"/>"
    "<style:text-properties style:font-name=\"Liberation Sans\" fo:font-size=\"14pt\"/></style:style>"
    "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
    "style:parent-style-name=\"Heading\" style:default-outline-level=\"1\">"
    "<style:text-properties fo:font-size=\"130%\" fo:font-weight=\"bold\"/></style:style>"
    "<style:style style:name=\"Exact\" style:family=\"paragraph\"><style:paragraph-properties "
    "fo:line-height=\"0.25in\"/></style:style>"
    "<style:style style:name=\"Least\" style:family=\"paragraph\"><style:paragraph-properties "
    "style:line-height-at-least=\"20pt\"/></style:style>";

// Follows paragraph properties from the named style, through a parent, to the paragraph itself.
// All lengths end in points, and a property that no style sets has to stay unset instead of
// turning into zero.
TEST(odt_styles, paragraphs_take_the_spacing_indents_and_line_height_of_their_styles)
{
    const std::string body = "<text:p text:style-name=\"Text_20_body\">body</text:p>"
                             "<text:p text:style-name=\"P1\">own</text:p>"
                             "<text:p text:style-name=\"Exact\">exact</text:p>"
                             "<text:p text:style-name=\"Least\">least</text:p>"
                             "<text:p>plain</text:p>";
    // P1 overrides the bottom margin and the line height, and takes the rest from Text_20_body.
    const std::string automatic = "<style:style style:name=\"P1\" style:family=\"paragraph\" "
                                  "style:parent-style-name=\"Text_20_body\"><style:paragraph-properties "
                                  "fo:margin-bottom=\"0.5in\" fo:line-height=\"normal\"/></style:style>";
    const OdtReadResult read = read_body(body, automatic, styles_xml(kDocumentStyles));
    // The checks below index the blocks directly, so a wrong count must end the test here.
    ASSERT_EQ(read.blocks.size(), 5U);
    const flow::FlowPara& text = *read.blocks[0].para();
    ASSERT_TRUE(text.space_after);
    // 0.0972in * 72 = 6.998, hence the tolerance.
    EXPECT_NEAR(*text.space_after, 7.0, 0.01);
    // A zero written in the style is a set value, not the same as no value.
    EXPECT_EQ(text.space_before, 0.0F);
    // 115% becomes a multiple of 1.15.
    EXPECT_EQ(text.line_spacing, (doc::LineSpacing{doc::LineRule::Multiple, 1.15F}));
    EXPECT_EQ(text.indent_left, 36.0F);
    // -0.25in * 72 = -18: a negative first line indent is kept and makes a hanging indent inside
    // the 36 points on the left.
    EXPECT_EQ(text.indent_first, -18.0F);
    const flow::FlowPara& own = *read.blocks[1].para();
    EXPECT_EQ(own.space_after, 36.0F);
    // "normal" is a value of its own, single spacing, so it replaces the 115% of the parent.
    EXPECT_EQ(own.line_spacing, (doc::LineSpacing{doc::LineRule::Multiple, 1}));
    EXPECT_EQ(own.indent_left, 36.0F) << "the parent's indent stays";
    // A length as line height is an exact height, 0.25in = 18 points, while
    // style:line-height-at-least sets a lower bound.
    EXPECT_EQ(read.blocks[2].para()->line_spacing, (doc::LineSpacing{doc::LineRule::Exactly, 18}));
    EXPECT_EQ(read.blocks[3].para()->line_spacing, (doc::LineSpacing{doc::LineRule::AtLeast, 20}));
    // This paragraph names no style, so neither value may appear on it.
    EXPECT_FALSE(read.blocks[4].para()->space_after);
    EXPECT_FALSE(read.blocks[4].para()->line_spacing);
}

// Here the whole document is read, not just its blocks: the look of the ODT styles has to arrive
// in the document's own "Normal" and "Heading1".
TEST(odt_styles, body_text_and_headings_look_as_the_document_styles_them)
{
    const std::string body = "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">Title</text:h>"
                             "<text:p text:style-name=\"Standard\">text</text:p>";
    auto document =
        read_odt(testing::text_package(testing::content_xml(body), styles_xml(kDocumentStyles)));
    ASSERT_TRUE(document) << document.error().message;
    const doc::Style* normal = doc::style_by_exact_id(*document->styles, "Normal");
    const doc::Style* heading = doc::style_by_exact_id(*document->styles, "Heading1");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(heading, nullptr);
    // "Standard" has no properties itself, so the font and size of "Normal" come from the default
    // paragraph style.
    EXPECT_EQ(normal->chr.font, doc::OptStr("Liberation Serif"));
    EXPECT_EQ(normal->chr.size, 12.0F);
    EXPECT_EQ(normal->para.spaceBefore, 0.0F);
    // No style that "Standard" draws on states a bottom margin or a line height, yet "Normal" has
    // to hold set values for them: zero and single spacing.
    EXPECT_EQ(normal->para.spaceAfter, 0.0F);
    EXPECT_EQ(normal->para.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, 1}));

    EXPECT_EQ(heading->chr.font, doc::OptStr("Liberation Sans"));
    ASSERT_TRUE(heading->chr.size);
    // The 130% is taken of the parent's size, not of the default 12 points: 1.3 * 14 = 18.2.
    EXPECT_NEAR(*heading->chr.size, 18.2, 0.01);
    EXPECT_EQ(heading->chr.bold, true);
    EXPECT_FALSE(heading->chr.color) << "no colour of our own heading look";
    ASSERT_TRUE(heading->para.spaceBefore);
    // Inherited from "Heading": 0.1665in * 72 = 11.988.
    EXPECT_NEAR(*heading->para.spaceBefore, 11.99, 0.01);

    // Without a default style the text is 12 pt; a document that names no heading style keeps ours.
    auto bare = read_odt(testing::text_package(testing::content_xml("<text:p>text</text:p>")));
    ASSERT_TRUE(bare);
    EXPECT_EQ(doc::style_by_exact_id(*bare->styles, "Normal")->chr.size, 12.0F);
    // Compared with a new document instead of a fixed number, so the test holds when the built-in
    // heading size changes.
    EXPECT_EQ(doc::style_by_exact_id(*bare->styles, "Heading1")->chr.size,
              doc::style_by_exact_id(*doc::new_document().styles, "Heading1")->chr.size);
}

}
}
