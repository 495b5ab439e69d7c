/*
 * Tests how the format of a paragraph or run is put together from layers: the sheet's defaults, an
 * optional extra layer, the paragraph style with its parents, a character style, and direct
 * properties. The later tests bend the parent chain with missing parents, cycles, other kinds and
 * links to show where the walk stops and what it passes over.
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

// Each layer sets `spaceAfter` and the font size to its own number and leaves a mark in a field of
// its own, so both the winner of every field and the layers that took part show in the result.
TEST(ResolveStyles, LayersApplyFieldByFieldInOrder)
{
    StyleSheet sheet = empty_style_sheet();
    // The numbers give the order of strength: 1 sheet defaults, 2 extra layer, 3 parent style, 4
    // the style itself, 5 character style, 6 direct properties. The highest number present wins.
    sheet.defaultPara.spaceAfter = 1;
    sheet.defaultPara.indentRight = 1;
    sheet.defaultChr.size = 1;
    sheet.defaultChr.font = "Default";
    Style root = para_style("Root");
    root.para.spaceAfter = 3;
    root.para.keepNext = true;
    root.chr.size = 3;
    root.chr.bold = true;
    Style leaf = para_style("Leaf", "Root");
    leaf.para.spaceAfter = 4;
    leaf.chr.size = 4;
    leaf.chr.italic = true;
    Style emphasis = with_kind(para_style("Emphasis"), StyleKind::Character);
    emphasis.chr.size = 5;
    emphasis.chr.underline = UnderlineKind::Single;
    sheet.styles = {root, leaf, emphasis};

    ParaProps extra_para;
    extra_para.spaceAfter = 2;
    extra_para.align = ParaAlign::Center;
    extra_para.style = "Root";  // a layer's own style id never reaches the chain
    CharProps extra_chr;
    extra_chr.size = 2;
    extra_chr.caps = true;

    ParaProps direct = styled("Leaf");
    const ResolvedParaFormat para_all = resolve_para_style(sheet, direct, &extra_para);
    EXPECT_EQ(para_all.style, "Leaf");
    EXPECT_EQ(para_all.spaceAfter, 4);
    EXPECT_EQ(para_all.indentRight, 1);
    EXPECT_EQ(para_all.align, ParaAlign::Center);
    EXPECT_TRUE(para_all.keepNext);
    // From here layers are added or taken away: direct 6 beats Leaf's 4, Root alone gives 3, an
    // unknown style leaves the extra layer's 2, and without that layer the sheet's 1 remains.
    direct.spaceAfter = 6;
    EXPECT_EQ(resolve_para_style(sheet, direct, &extra_para).spaceAfter, 6);
    EXPECT_EQ(resolve_para_style(sheet, styled("Root"), &extra_para).spaceAfter, 3);
    EXPECT_EQ(resolve_para_style(sheet, styled("Gone"), &extra_para).spaceAfter, 2);
    EXPECT_EQ(resolve_para_style(sheet, styled("Gone")).spaceAfter, 1);

    CharProps run = run_style("Emphasis");
    // Size 5 comes from Emphasis, while font, caps, bold and italic show through from the weaker
    // layers that alone set them.
    const ResolvedRunFormat chr_all = resolve_char_style(sheet, "Leaf", &extra_chr, run);
    EXPECT_EQ(chr_all.size, 5);
    EXPECT_EQ(chr_all.font, "Default");
    EXPECT_TRUE(chr_all.caps);
    EXPECT_TRUE(chr_all.bold);
    EXPECT_TRUE(chr_all.italic);
    EXPECT_EQ(chr_all.underline, UnderlineKind::Single);
    run.size = 6;
    EXPECT_EQ(resolve_char_style(sheet, "Leaf", &extra_chr, run).size, 6);
    EXPECT_EQ(resolve_char_style(sheet, "Leaf", &extra_chr, CharProps{}).size, 4);
    EXPECT_EQ(resolve_char_style(sheet, "Gone", &extra_chr, CharProps{}).size, 2);
    EXPECT_EQ(resolve_char_style(sheet, "Gone", nullptr, CharProps{}).size, 1);
}

// Broken chains must end without looping and without error, contributing what they hold.
TEST(ResolveStyles, BrokenChainsResolveWhatTheyHold)
{
    auto sized = [](std::string id, std::optional<std::string> based_on, float size) {
        Style s = para_style(std::move(id), std::move(based_on));
        // One number goes into a text field and a paragraph field, so both resolvers can be
        // checked with the same table.
        s.chr.size = size;
        s.para.spaceBefore = size;
        return s;
    };
    std::vector<Style> deep;
    // D0 is based on D1 and so on up to D39, whose parent D40 does not exist. D0's own size of 100
    // wins in any case, so only the bold on D39 tells whether the walk went too far.
    for (int i = 0; i < 40; ++i)
        deep.push_back(sized("D" + std::to_string(i), "D" + std::to_string(i + 1), 100 + float(i)));
    deep.back().chr.bold = true;  // beyond the 32 nearest: never reached

    struct Case {
        const char* name;
        std::vector<Style> styles;
        const char* para_style;
        float want;  // font size and space before
        bool bold = false;
    };
    // In the cycles the nearest style still wins: from A the size is 10, from B in the same loop
    // it is 20. The unknown id has no chain at all and gets the default size of 11.
    const Case cases[] = {
        {"missing parent", {sized("A", "Gone", 10)}, "A", 10},
        {"self parent", {sized("A", "A", 10)}, "A", 10},
        {"two-style cycle", {sized("A", "B", 10), sized("B", "A", 20)}, "A", 10},
        {"cycle above the style", {sized("A", "B", 10), sized("B", "C", 20), sized("C", "B", 30)}, "A", 10},
        {"same cycle from its other end", {sized("A", "B", 10), sized("B", "A", 20)}, "B", 20},
        {"unknown id", {sized("A", std::nullopt, 10)}, "Z", 11, false},
        {"chain cut at 32", deep, "D0", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StyleSheet sheet = empty_style_sheet();
        sheet.styles = c.styles;
        const ResolvedRunFormat run = resolve_char_style(sheet, c.para_style, nullptr, CharProps{});
        EXPECT_EQ(run.size, c.want);
        EXPECT_EQ(run.bold, c.bold);
        // Space before defaults to 0, unlike the font size with its 11, so the unknown style needs
        // its own expected value.
        const float want_space = std::string_view(c.para_style) == "Z" ? 0 : c.want;
        EXPECT_EQ(resolve_para_style(sheet, styled(c.para_style)).spaceBefore, want_space);
        // A run whose character style chain is broken the same way.
        EXPECT_EQ(resolve_char_style(sheet, "Z", nullptr, run_style(c.para_style)).size, c.want);
    }
}

TEST(ResolveStyles, ChainSkipsStylesOfOtherKinds)
{
    StyleSheet sheet = empty_style_sheet();
    Style character = with_kind(para_style("Chr"), StyleKind::Character);
    character.chr.bold = true;
    character.para.spaceAfter = 40;
    Style table = with_kind(para_style("Tbl", "Chr"), StyleKind::Table);
    table.chr.italic = true;
    Style para = para_style("Para", "Tbl");
    para.chr.size = 15;
    Style run_child = with_kind(para_style("RunChild", "Para"), StyleKind::Character);
    run_child.chr.caps = true;
    sheet.styles = {character, table, para, run_child};

    // The chain is Para, Tbl, Chr. A paragraph's chain takes from paragraph styles alone, so
    // neither the italic of Tbl nor the bold and the space of 40 from Chr gets through.
    const ResolvedRunFormat text = resolve_char_style(sheet, "Para", nullptr, CharProps{});
    EXPECT_EQ(text.size, 15);
    EXPECT_FALSE(text.bold);
    EXPECT_FALSE(text.italic);
    EXPECT_EQ(resolve_para_style(sheet, styled("Para")).spaceAfter, 0);

    // In a run's own style chain, paragraph and character styles count, table styles do not.
    const ResolvedRunFormat run = resolve_char_style(sheet, "Gone", nullptr, run_style("RunChild"));
    EXPECT_TRUE(run.caps);
    EXPECT_EQ(run.size, 15);
    // Chr is reached only through Tbl, so bold here shows that a skipped style still hands the
    // walk on to its parent.
    EXPECT_TRUE(run.bold);
    EXPECT_FALSE(run.italic);
}

TEST(ResolveStyles, LinkedStylePlaysNoPart)
{
    StyleSheet sheet = empty_style_sheet();
    Style para = para_style("P");
    para.linked = "PChar";
    Style linked = with_kind(para_style("PChar"), StyleKind::Character);
    linked.chr.bold = true;
    sheet.styles = {para, linked};
    // The link from P to PChar is not followed, so the bold stays out of the paragraph's text.
    EXPECT_FALSE(resolve_char_style(sheet, "P", nullptr, CharProps{}).bold);
}

TEST(ResolveStyles, ParagraphWithoutStyleIsNormal)
{
    StyleSheet sheet = empty_style_sheet();
    Style normal = para_style("Normal");
    normal.para.spaceAfter = 7;
    normal.chr.size = 13;
    sheet.styles = {normal};
    // With no style given, both resolvers look up Normal, and the resolved paragraph format
    // reports that id.
    const ResolvedParaFormat para = resolve_para_style(sheet, ParaProps{});
    EXPECT_EQ(para.style, "Normal");
    EXPECT_EQ(para.spaceAfter, 7);
    EXPECT_EQ(resolve_char_style(sheet, std::nullopt, nullptr, CharProps{}).size, 13);
}

}
}
