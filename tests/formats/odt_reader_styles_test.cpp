// The ODT reader's styles and page layouts, read from parts written in the test.

#include "odt_reader_fixtures.h"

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

}
}
