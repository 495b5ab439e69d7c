/*
 * Spot-checks the formatting stored in the built-in style sheet and what the two style
 * constructors fill in by themselves. The sheet tests build a sheet and hold references into it
 * through get, so the sheet has to outlive them. Apart from the one call to resolve_table_style,
 * they read each style's own fields, so an unset field means the style itself says nothing.
 */
#include "doc/styles/builtin_styles.h"

#include "styles_builtin_fixtures.h"

#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace styles_builtin_fixtures;

TEST(BuiltinStyleSheet, Formatting)
{
    const StyleSheet sheet = builtin_style_sheet();

    const Style& h4 = get(sheet, "Heading4");
    EXPECT_EQ(h4.para.spaceBefore, 4);
    EXPECT_EQ(h4.para.spaceAfter, 2);
    // Outline levels count from 0, so the fourth heading has level 3.
    EXPECT_EQ(h4.para.outlineLevel, 3);
    EXPECT_EQ(h4.chr.font, "Aptos");
    EXPECT_EQ(h4.chr.size, 12);
    EXPECT_EQ(h4.chr.italic, true);
    // Tests presence, not value: italic must be unset here, and an explicit false would fail.
    EXPECT_FALSE(get(sheet, "Heading5").chr.italic);
    EXPECT_EQ(get(sheet, "Heading8").chr.color, Color::rgb(Rgb{0x27, 0x27, 0x27}));

    const Style& intense = get(sheet, "IntenseQuote");
    // Ends the test before the borders are dereferenced below.
    ASSERT_TRUE(intense.para.borders);
    const Border rule{BorderStyle::Single, 0.5f, Rgb{0x0F, 0x47, 0x61}, 10};
    EXPECT_EQ(intense.para.borders->top, rule);
    EXPECT_EQ(intense.para.borders->bottom, rule);
    EXPECT_FALSE(intense.para.borders->left);
    EXPECT_EQ(intense.para.indentLeft, 43.2f);

    const Style& header = get(sheet, "Header");
    // The stops sit at the middle and the right edge of the 468 pt text width of a default letter
    // section.
    const std::vector<TabStop> tabs = {{234, TabAlign::Center, TabLeader::None}, {468, TabAlign::Right, TabLeader::None}};
    EXPECT_EQ(header.para.tabs, tabs);
    EXPECT_EQ(get(sheet, "Footer").para, header.para);

    EXPECT_EQ(get(sheet, "TOC1").para.indentLeft, 0);
    // TOC9 is eight levels below TOC1, so even steps would be 96 / 8 = 12 pt each.
    EXPECT_EQ(get(sheet, "TOC9").para.indentLeft, 96);
    EXPECT_EQ(get(sheet, "Title").chr.kern, 14);
    EXPECT_EQ(get(sheet, "EndnoteReference").chr.vertAlign, VertAlign::Superscript);
    EXPECT_EQ(get(sheet, "Hyperlink").chr.underline, UnderlineKind::Single);
}

TEST(BuiltinStyleSheet, TableStyleParts)
{
    const StyleSheet sheet = builtin_style_sheet();

    const Style& grid = get(sheet, "TableGrid");
    ASSERT_TRUE(grid.table && grid.table->borders);
    // The grid lines name no color of their own, unlike those of the accent styles below.
    EXPECT_EQ(grid.table->borders->inside_v, (Border{BorderStyle::Single, 0.5f, std::nullopt, 0}));
    EXPECT_EQ(grid.para.spaceAfter, 0);
    // TableGrid sets the spacing to 0, while TableNormal leaves it unset and so overrides nothing.
    EXPECT_FALSE(get(sheet, "TableNormal").para.spaceAfter);

    const Style& blue = get(sheet, "GridTable4AccentBlue");
    ASSERT_TRUE(blue.table);
    const Rgb light{0xC1, 0xE4, 0xF5};
    const Rgb dark{0x15, 0x60, 0x82};
    // The lines between rows and the band fill share the light shade; the header takes the dark
    // one with white text.
    EXPECT_EQ(blue.table->borders->between->color, light);
    EXPECT_EQ(blue.table->bandFill, light);
    EXPECT_EQ(blue.table->headerFill, dark);
    EXPECT_EQ(blue.table->headerChr.color, Color::rgb(Rgb{255, 255, 255}));
    EXPECT_EQ(blue.table->firstColChr.bold, true);
    // Header, bands and first column are described by their own fields, so no region entries are
    // expected.
    EXPECT_TRUE(blue.table->regions.empty());

    const Style& list = get(sheet, "ListTable3AccentGreen");
    ASSERT_TRUE(list.table && list.table->borders);
    const Rgb green{0x19, 0x6B, 0x24};
    EXPECT_EQ(list.table->borders->top->color, green);
    // This style draws no inner lines and no bands; the line above the total row repeats the
    // accent color.
    EXPECT_FALSE(list.table->borders->between);
    EXPECT_FALSE(list.table->borders->inside_v);
    EXPECT_EQ(list.table->totalBorderTop, (Border{BorderStyle::Single, 0.5f, green, 0}));
    EXPECT_FALSE(list.table->bandFill);

    // The lookup must succeed and yield empty parts, which differs from finding no style at all.
    const auto normal = resolve_table_style(sheet, "TableNormal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->parts, TableStyleParts{});
}

TEST(BuiltinConstructors, CharAndTableStyles)
{
    CharProps chr;
    chr.bold = true;
    // The caller passes id, name, priority and character formatting; the kind, the parent style
    // and the flags come from the constructor.
    const Style c = builtin_char_style("X", "Ex", 7, chr);
    EXPECT_EQ(c.kind, StyleKind::Character);
    EXPECT_EQ(c.basedOn, "DefaultParagraphFont");
    EXPECT_EQ(c.priority, 7u);
    EXPECT_TRUE(c.quick && c.builtin);
    EXPECT_FALSE(c.hidden);
    EXPECT_EQ(c.chr, chr);
    EXPECT_EQ(c.para, ParaProps{});

    TableStyleParts parts;
    parts.bandSize = 2;
    // No priority is passed, so 60 comes from the constructor, as do the zero space after and the
    // single line spacing. Character formatting stays empty.
    const Style t = builtin_table_style("T", "Tee", parts);
    EXPECT_EQ(t.kind, StyleKind::Table);
    EXPECT_EQ(t.basedOn, "TableNormal");
    EXPECT_EQ(t.priority, 60u);
    EXPECT_FALSE(t.quick);
    EXPECT_TRUE(t.builtin);
    EXPECT_EQ(t.para.spaceAfter, 0);
    EXPECT_EQ(t.para.lineSpacing, (LineSpacing{LineRule::Multiple, 1}));
    EXPECT_EQ(t.chr, CharProps{});
    // The parts are held optionally, so they must be present before the comparison dereferences
    // them.
    ASSERT_TRUE(t.table);
    EXPECT_EQ(*t.table, parts);
}

}
}
