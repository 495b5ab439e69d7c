/*
 * Tests style resolution where values have to be combined or converted: tab stops merged along a
 * chain of styles, indents counted in characters, and the built-in sheet resolved from end to end.
 * In the hand-made sheets an id that is not listed, such as Gone, falls back to the defaults.
 */
#include "doc/props/resolve.h"

#include "styles_resolve_fixtures.h"

#include "doc/styles/builtin_styles.h"
#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace styles_resolve_fixtures;

TEST(MergeTabStops, NewStopsReplaceNearbyInheritedOnes)
{
    struct Case {
        const char* name;
        std::vector<TabStop> inherited, added;
        std::vector<float> want;
    };
    // An inherited stop gives way when a new one lies less than half a point from it: 72.3 is 0.3
    // from 72 and goes, 72.5 is exactly 0.5 away and stays. The result lists the surviving
    // inherited stops first and then the new ones, unsorted.
    const Case cases[] = {
        {"replace near, keep far", stops({72.3f, 100}), stops({36, 72}), {100, 36, 72}},
        {"exactly half a point apart stays", stops({72.5f}), stops({72}), {72.5f, 72}},
        {"empty new list", stops({10, 20}), {}, {10, 20}},
        {"empty inherited list", {}, stops({5}), {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(positions(merge_tab_stops(c.inherited, c.added)), c.want);
    }
}

TEST(ApplyStyleChain, MergesTabsAndClearsTheStyle)
{
    StyleSheet sheet = empty_style_sheet();
    Style base = para_style("Base");
    base.para.tabs = stops({72.3f, 100});
    Style child = para_style("Child", "Base");
    child.para.tabs = stops({36, 72});
    child.chr.bold = true;
    sheet.styles = {base, child};

    // The id in the starting properties does not choose the chain, and it is cleared in the
    // result.
    const StyleProps props = apply_style_chain(sheet, "Child", styled("Ignored"), CharProps{});
    ASSERT_TRUE(props.para.tabs);
    EXPECT_EQ(positions(*props.para.tabs), (std::vector<float>{100, 36, 72}));
    EXPECT_FALSE(props.para.style);
    EXPECT_EQ(props.chr.bold, true);

    // Resolving sorts what the merge left as 100, 36, 72.
    EXPECT_EQ(positions(resolve_para_style(sheet, styled("Child")).tabs), (std::vector<float>{36, 72, 100}));

    ParaProps direct = styled("Child");
    // An empty list of direct tabs adds nothing; it does not wipe out the inherited stops.
    direct.tabs = std::vector<TabStop>{};
    EXPECT_EQ(positions(resolve_para_style(sheet, direct).tabs), (std::vector<float>{36, 72, 100}));

    // The clearing stop first replaces the inherited one at 72 in the merge and is then dropped
    // itself, which leaves 36 and 100.
    direct.tabs = std::vector<TabStop>{{72, TabAlign::Clear, TabLeader::None}};
    EXPECT_EQ(positions(resolve_para_style(sheet, direct).tabs), (std::vector<float>{36, 100}));
}

TEST(ResolveParaStyle, CharacterIndentsUseTheStyleFontSize)
{
    StyleSheet sheet = empty_style_sheet();
    Style ten = para_style("Ten");
    ten.chr.size = 10;
    sheet.styles = {ten};
    struct Case {
        const char* name;
        const char* style;
        float left_chars, first_chars;
        float want_left, want_first;
    };
    // Character counts are multiplied by the paragraph style's font size: 2 × 10 gives 20, and
    // with the unknown style the default 11 gives 22 and -11. 200 × 11 is 2200, cut to 1584.
    const Case cases[] = {
        {"ten-point style", "Ten", 2, 0, 20, 5},
        {"default size", "Gone", 2, -1, 22, -11},
        {"limited", "Gone", 200, 0, 1584, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParaProps p = styled(c.style);
        // A character count overrides the indent in points, so 99 must not show up; the 5 survives
        // in the rows where first_chars is 0 and the count stays unset.
        p.indentLeft = 99;
        p.indentFirst = 5;
        p.indentLeftChars = c.left_chars;
        if (c.first_chars != 0)
            p.indentFirstChars = c.first_chars;
        const ResolvedParaFormat r = resolve_para_style(sheet, p);
        EXPECT_EQ(r.indentLeft, c.want_left);
        EXPECT_EQ(r.indentFirst, c.want_first);
        EXPECT_EQ(r.indentChars[0], c.left_chars);
    }

    sheet.defaultChr.size = 12;
    ParaProps p = styled("Gone");
    p.indentLeftChars = 200;
    EXPECT_EQ(resolve_para_style(sheet, p).indentLeft, 1584);  // 200 × 12 would be 2400
}

TEST(ResolveStyles, BuiltInSheetHeadingsAndNormal)
{
    const StyleSheet sheet = builtin_style_sheet();

    const ResolvedParaFormat normal = resolve_para_style(sheet, ParaProps{});
    EXPECT_EQ(normal.style, "Normal");
    EXPECT_EQ(normal.spaceBefore, 0);
    EXPECT_EQ(normal.spaceAfter, 8);
    EXPECT_EQ(normal.lineSpacing, (LineSpacing{LineRule::Multiple, 1.15f}));
    EXPECT_TRUE(normal.widowControl);
    const ResolvedRunFormat normal_text = resolve_char_style(sheet, std::nullopt, nullptr, CharProps{});
    EXPECT_EQ(normal_text.font, "Aptos");
    EXPECT_EQ(normal_text.size, 12);
    EXPECT_EQ(normal_text.lang, "en-US");

    const ResolvedParaFormat heading = resolve_para_style(sheet, styled("Heading1"));
    EXPECT_EQ(heading.spaceBefore, 18);
    EXPECT_EQ(heading.spaceAfter, 4);
    EXPECT_TRUE(heading.keepNext);
    EXPECT_TRUE(heading.keepLines);
    EXPECT_EQ(heading.outlineLevel, 0);
    EXPECT_EQ(heading.lineSpacing, (LineSpacing{LineRule::Multiple, 1.15f}));
    EXPECT_TRUE(heading.widowControl);
    const ResolvedRunFormat heading_text = resolve_char_style(sheet, "Heading1", nullptr, CharProps{});
    EXPECT_EQ(heading_text.font, "Aptos Display");
    EXPECT_EQ(heading_text.size, 20);
    EXPECT_EQ(heading_text.color, Color::rgb(Rgb{0x0F, 0x47, 0x61}));

    // Strong adds bold and leaves font, size and colour to the paragraph's style.
    const ResolvedRunFormat strong = resolve_char_style(sheet, "Heading1", nullptr, run_style("Strong"));
    EXPECT_TRUE(strong.bold);
    EXPECT_EQ(strong.font, "Aptos Display");
    EXPECT_EQ(strong.size, 20);
    EXPECT_EQ(strong.color, heading_text.color);

    // TOCHeading is based on Heading1: it shares its keepNext and text format, but has 12 instead
    // of 18 before it and no outline level.
    const ResolvedParaFormat toc_heading = resolve_para_style(sheet, styled("TOCHeading"));
    EXPECT_FALSE(toc_heading.outlineLevel);
    EXPECT_EQ(toc_heading.spaceBefore, 12);
    EXPECT_TRUE(toc_heading.keepNext);
    EXPECT_EQ(resolve_char_style(sheet, "TOCHeading", nullptr, CharProps{}), heading_text);
}

}
}
