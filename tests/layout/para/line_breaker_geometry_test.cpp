// The line breaker over hand-made clusters: every letter 10 pt wide in a run of ascent 10 and
// descent 3, so break positions and x values can be read off the pattern.

#include "layout/para/line_breaker.h"

#include "line_breaker_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace line_breaker_fixtures;

TEST(BreakLines, TheListLabelHangsInTheFirstLineIndent)
{
    doc::Level level;  // left aligned, followed by a tab
    ParaLayout para = para_of("aaaa bbbb cccc dddd");
    para.format.indentLeft = 36;
    para.format.indentFirst = -18;
    para.label = label_of(12);
    lay_out(para, settings_at(136), &level);
    ASSERT_GE(para.lines.size(), 2u);
    EXPECT_EQ(para.label->x, 18);
    EXPECT_EQ(para.lines[0].positions[0], 36);  // the hanging indent is the stop after the label
    EXPECT_EQ(para.lines[1].positions[0], 36);

    struct Case {
        doc::LevelSuffix suffix;
        doc::ParaAlign align;
        float label_x;
        float text_x;
    };
    const Case cases[] = {
        {doc::LevelSuffix::Space, doc::ParaAlign::Left, 18, 33},  // a quarter of the 12 pt run
        {doc::LevelSuffix::Nothing, doc::ParaAlign::Left, 18, 30},
        {doc::LevelSuffix::Nothing, doc::ParaAlign::Right, 6, 18},
        {doc::LevelSuffix::Nothing, doc::ParaAlign::Center, 12, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.suffix) * 10 + static_cast<int>(c.align));
        level.suffix = c.suffix;
        level.align = c.align;
        ParaLayout p = para_of("aaaa");
        p.format.indentLeft = 36;
        p.format.indentFirst = -18;
        p.label = label_of(12);
        lay_out(p, settings_at(300), &level);
        EXPECT_EQ(p.label->x, c.label_x);
        EXPECT_EQ(p.lines[0].positions[0], c.text_x);
    }

    // The level's own tab position comes first when it is nearer.
    level.suffix = doc::LevelSuffix::Tab;
    level.align = doc::ParaAlign::Left;
    level.tab = 32;
    ParaLayout p = para_of("aaaa");
    p.format.indentLeft = 36;
    p.format.indentFirst = -18;
    p.label = label_of(12);
    lay_out(p, settings_at(300), &level);
    EXPECT_EQ(p.lines[0].positions[0], 32);
}

TEST(BreakLines, LineSpacingSetsHeightsAndBaselines)
{
    struct Case {
        doc::LineSpacing spacing;
        float height;
        float baseline;
    };
    const Case cases[] = {
        {{doc::LineRule::Multiple, 2}, 26, 10},
        {{doc::LineRule::Exactly, 8}, 8, 5},
        {{doc::LineRule::AtLeast, 20}, 20, 17},
    };
    for (const auto& c : cases) {
        ParaLayout para = para_of("aaaa bbbb cccc");
        para.format.lineSpacing = c.spacing;
        lay_out(para, settings_at(100));
        ASSERT_EQ(para.lines.size(), 2u);
        EXPECT_EQ(para.lines[0].height, c.height);
        EXPECT_EQ(para.lines[1].top, c.height);
        EXPECT_EQ(para.lines[1].baseline, c.height + c.baseline);
    }

    // A raised run deepens the ascent; on a grid the line takes whole grid lines.
    ParaLayout raised = para_of("ab");
    RunMetrics up = raised.run_metrics[0];
    up.rise = 4;
    raised.run_metrics.push_back(up);
    raised.clusters[1].run = 1;
    lay_out(raised, settings_at(100));
    EXPECT_EQ(raised.lines[0].height, 17);
    EXPECT_EQ(raised.lines[0].baseline, 14);

    ParaLayout gridded = para_of("ab");
    gridded.run_metrics[0].ascent = 15;
    gridded.run_metrics[0].descent = 5;
    LineBreakSettings s = settings_at(100);
    s.grid_pitch = 18;
    lay_out(gridded, s);
    EXPECT_EQ(gridded.lines[0].height, 36);
    EXPECT_EQ(gridded.lines[0].baseline, 23);
}

TEST(BreakLines, CompressesJustifiedLinesInNewerDocuments)
{
    // Overflowing by 10 pt with 100 pt of spaces: each space gives 10 %.
    ParaLayout para = para_of("a b c");
    para.format.align = doc::ParaAlign::Justify;
    const float widths[] = {4, 50, 2, 50, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        para.clusters[i].advance = widths[i];
        para.clusters[i].break_after = false;
    }
    para.keep_ranges.push_back(TextRange{0, 5});
    lay_out(para, settings_at(100));
    ASSERT_EQ(para.lines.size(), 1u);
    EXPECT_EQ(para.lines[0].positions, (std::vector<float>{0, 4, 49, 51, 96, 100}));

    // With 40 pt of spaces the reduction stops at 20 % and the line stays 2 pt too long.
    ParaLayout tight = para_of("a b c");
    tight.format.align = doc::ParaAlign::Justify;
    const float tight_widths[] = {31, 20, 18, 20, 21};
    for (std::size_t i = 0; i < 5; ++i) {
        tight.clusters[i].advance = tight_widths[i];
        tight.clusters[i].break_after = false;
    }
    tight.keep_ranges.push_back(TextRange{0, 5});
    lay_out(tight, settings_at(100));
    EXPECT_FLOAT_EQ(tight.lines[0].positions.back(), 102);

    // Older documents do not compress.
    LineBreakSettings old = settings_at(100);
    old.compat_mode = 14;
    ParaLayout older = para_of("a b c");
    older.format.align = doc::ParaAlign::Justify;
    for (std::size_t i = 0; i < 5; ++i) {
        older.clusters[i].advance = widths[i];
        older.clusters[i].break_after = false;
    }
    older.keep_ranges.push_back(TextRange{0, 5});
    lay_out(older, old);
    EXPECT_EQ(older.lines[0].positions.back(), 110);
}

TEST(BreakLines, OrdersBidirectionalLinesVisually)
{
    ParaLayout mixed = para_of("abcd");
    mixed.levels = {0, 1, 1, 0};
    lay_out(mixed, settings_at(100));
    ASSERT_EQ(mixed.lines[0].visual.size(), 4u);
    EXPECT_EQ(mixed.lines[0].visual[0].x, 0);
    EXPECT_EQ(mixed.lines[0].visual[2].x, 10);
    EXPECT_EQ(mixed.lines[0].visual[1].x, 20);
    EXPECT_EQ(mixed.lines[0].visual[3].x, 30);
    EXPECT_EQ(mixed.lines[0].positions, (std::vector<float>{0, 20, 10, 30, 40}));

    // Levels without odd values keep the logical order and need no boxes.
    ParaLayout even = para_of("abcd");
    even.levels = {0, 0, 0, 0};
    lay_out(even, settings_at(100));
    EXPECT_TRUE(even.lines[0].visual.empty());
}

TEST(BreakLines, AHyphenatedRightToLeftLineDrawsItsHyphenAtTheLeft)
{
    ParaLayout para = para_of("aaaaa~bbbbbbb");
    para.format.bidi = true;
    para.levels.assign(13, 1);
    lay_out(para, settings_at(100));
    const LayoutLine& line = para.lines[0];
    ASSERT_TRUE(line.hyphenated);
    ASSERT_EQ(line.visual.size(), 6u);
    // Mirrored: the line's 50 pt stand at the right edge, the first letter rightmost.
    EXPECT_EQ(line.visual[0].x, 90);
    EXPECT_EQ(line.visual[4].x, 50);
    EXPECT_EQ(line.visual[5].x, 50);  // the soft hyphen, zero wide
    EXPECT_EQ(line.positions.back(), 45);
    EXPECT_EQ(line.start_x, 0);
    EXPECT_EQ(line.end_x, 100);
    EXPECT_TRUE(line.rtl);
}

TEST(BreakLines, RowsSplitAroundFloats)
{
    std::vector<Exclusion> floats(1);
    floats[0].left = 100;
    floats[0].right = 150;
    floats[0].top = 0;
    floats[0].bottom = 20;
    ParaLayout para = para_of("aaaa bbbb cccc dddd eeee ffff");
    LineBreakSettings s = settings_at(250);
    s.exclusions = floats;
    lay_out(para, s);
    ASSERT_GE(para.lines.size(), 3u);
    // Two lines share the first row, one in each segment.
    EXPECT_EQ(para.lines[0].top, 0);
    EXPECT_EQ(para.lines[1].top, 0);
    EXPECT_EQ(para.lines[0].end_x, 100);
    EXPECT_EQ(para.lines[1].start_x, 150);
    EXPECT_EQ(para.lines[1].positions[0], 150);
    EXPECT_FALSE(para.lines[0].continued);
    EXPECT_TRUE(para.lines[1].continued);
    EXPECT_EQ(para.lines[2].top, 13);

    // A word that fits no segment beside the float moves below it.
    ParaLayout wide = para_of("aaaaaaaaaaaaaaaaaaaa");  // 200 pt
    lay_out(wide, s);
    ASSERT_EQ(wide.lines.size(), 1u);
    EXPECT_EQ(wide.lines[0].top, 20);
    EXPECT_EQ(wide.lines[0].end_cluster, 20u);
}

TEST(BreakLines, RightToLeftParagraphsMirrorTheirLabelAndFloats)
{
    doc::Level level;
    level.suffix = doc::LevelSuffix::Nothing;
    ParaLayout para = para_of("aaaa");
    para.format.bidi = true;
    para.levels.assign(4, 1);
    para.format.indentLeft = 36;
    para.format.indentFirst = -18;
    para.label = label_of(12);
    // A float at the left edge of the page is at the end of a right-to-left line.
    std::vector<Exclusion> floats(1);
    floats[0].right = 50;
    floats[0].bottom = 100;
    LineBreakSettings s = settings_at(300);
    s.exclusions = floats;
    lay_out(para, s, &level);
    // Laid out from the right edge: the label 18 pt in from it, the text after it, the float's side
    // of the line cut off.
    EXPECT_EQ(para.label->x, 300 - 18 - 12);
    const LayoutLine& line = para.lines[0];
    EXPECT_EQ(line.start_x, 50);
    EXPECT_EQ(line.end_x, 300 - 18);
    EXPECT_EQ(line.visual[0].x + line.visual[0].width, 300 - 30);
}

TEST(BreakLines, DisplayEquationsBeginTheirLine)
{
    ParaLayout para = para_of("aaE");
    para.clusters[2].kind = ClusterKind::Object;
    para.clusters[2].object = 0;
    para.clusters[2].advance = 40;
    para.object_boxes.push_back(ObjectBox{12, 4});
    para.equations.push_back(EquationEntry{0, nullptr});
    para.equation_breaks.push_back(EquationBreak{2, 3});  // right
    lay_out(para, settings_at(100));
    ASSERT_EQ(line_ranges(para), (std::vector<std::string>{"0-2 0", "2-3 4"}));
    EXPECT_EQ(para.lines[1].positions[0], 60);
    EXPECT_EQ(para.lines[1].height, 16);  // the equation's own ascent and descent
}

TEST(BreakLines, DropCapsIndentTheirLines)
{
    ParaLayout para = para_of("Xaaaa bbbb cccc dddd");
    para.clusters[0].advance = 0;
    para.clusters[0].glyph_start = 0;
    para.clusters[0].glyph_end = 1;
    para.glyphs.push_back(PlacedGlyph{7, 0, 0});
    para.drop_cap = DropCap{1, 2, 30};
    para.drop_cap_letter_width = 26;
    lay_out(para, settings_at(100));
    ASSERT_GE(para.lines.size(), 3u);
    EXPECT_EQ(para.lines[0].positions[0], 30);
    EXPECT_EQ(para.lines[1].positions[0], 30);
    EXPECT_EQ(para.lines[2].positions[0], 0);
    // The letter moves back to the line start and down onto the second baseline.
    EXPECT_EQ(para.glyphs[0].x, -30);
    EXPECT_EQ(para.glyphs[0].y, -13);

    // A three-line drop cap in a one-line paragraph still takes three lines of height.
    ParaLayout short_para = para_of("Xab");
    short_para.clusters[0].advance = 0;
    short_para.drop_cap = DropCap{1, 3, 30};
    lay_out(short_para, settings_at(100));
    EXPECT_EQ(short_para.lines.size(), 1u);
    EXPECT_EQ(short_para.height, 39);
}

TEST(BreakLines, StopsAfterTheLineCap)
{
    ParaLayout para = para_of(std::string(kMaxLines + 10, '\n'));
    lay_out(para, settings_at(100));
    EXPECT_EQ(para.lines.size(), kMaxLines + 1);
    EXPECT_EQ(para.lines.back().end_kind, LineEnd::LineBreak);  // no empty last line
}

}
}
