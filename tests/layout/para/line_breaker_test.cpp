// The line breaker over hand-made clusters: every letter 10 pt wide in a run of ascent 10 and
// descent 3, so break positions and x values can be read off the pattern.

#include "layout/para/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace {

constexpr float kLetter = 10;
constexpr float kHyphen = 5;

// One cluster per byte: ' ' a space (a break may follow), '\t' a tab, '\n' '\f' '\x0e' the breaks,
// '~' a soft hyphen (an empty cluster at a hyphenation point), '|' a zero-width break opportunity,
// '.' a decimal point; anything else a letter.
ParaLayout para_of(std::string_view pattern)
{
    ParaLayout para;
    RunMetrics metrics;
    metrics.size = 12;
    metrics.ascent = 10;
    metrics.descent = 3;
    para.run_metrics.push_back(metrics);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Cluster c;
        c.start = static_cast<std::uint32_t>(i);
        c.end = static_cast<std::uint32_t>(i + 1);
        c.advance = kLetter;
        switch (pattern[i]) {
        case ' ':
            c.kind = ClusterKind::Space;
            c.break_after = true;
            break;
        case '\t':
            c.kind = ClusterKind::Tab;
            c.advance = 0;
            c.break_after = true;
            break;
        case '\n':
            c.kind = ClusterKind::LineBreak;
            c.advance = 0;
            break;
        case '\f':
            c.kind = ClusterKind::PageBreak;
            c.advance = 0;
            break;
        case '~':
            c.kind = ClusterKind::Empty;
            c.advance = 0;
            c.break_after = true;
            para.hyphen_points.push_back(static_cast<std::uint32_t>(i));
            break;
        case '|':
            c.kind = ClusterKind::Empty;
            c.advance = 0;
            c.break_after = true;
            break;
        case '.':
            c.decimal_point = true;
            break;
        default:
            break;
        }
        para.clusters.push_back(c);
    }
    para.text_len = pattern.size();
    return para;
}

LineBreakSettings settings_at(float width)
{
    LineBreakSettings s;
    s.width = width;
    return s;
}

HyphenMeasure hyphen_measure()
{
    return [](const ParaLayout&, std::uint32_t run) { return HyphenGlyph{run, 16, kHyphen}; };
}

void lay_out(ParaLayout& para, const LineBreakSettings& s, const doc::Level* label_format = nullptr)
{
    break_lines(para, s, 0, label_format, hyphen_measure());
}

// "[first,end) kind" per line, to compare break positions at a glance.
std::vector<std::string> line_ranges(const ParaLayout& para)
{
    std::vector<std::string> out;
    for (const auto& line : para.lines) {
        out.push_back(std::to_string(line.first_cluster) + "-" + std::to_string(line.end_cluster) + " " +
                      std::to_string(static_cast<int>(line.end_kind)));
    }
    return out;
}

TEST(BreakLines, AnEmptyParagraphHasOneLineSizedByTheMark)
{
    ParaLayout para = para_of("");
    para.format.indentLeft = 20;
    lay_out(para, settings_at(100));
    ASSERT_EQ(para.lines.size(), 1u);
    const LayoutLine& line = para.lines[0];
    EXPECT_EQ(line.end_kind, LineEnd::ParagraphEnd);
    EXPECT_EQ(line.positions, (std::vector<float>{20}));
    EXPECT_EQ(line.height, 13);
    EXPECT_EQ(line.baseline, 10);
    EXPECT_EQ(para.height, 13);

    // Without a mark run nothing sizes the line, and there still is one.
    ParaLayout bare = para_of("");
    bare.run_metrics.clear();
    break_lines(bare, settings_at(100), 0, nullptr, hyphen_measure());
    EXPECT_EQ(bare.lines.size(), 1u);
}

TEST(BreakLines, WrapsFirstFitAndLetsTrailingSpacesHang)
{
    ParaLayout para = para_of("aaaa bbbb cccc");
    lay_out(para, settings_at(100));
    EXPECT_EQ(line_ranges(para), (std::vector<std::string>{"0-10 0", "10-14 4"}));
    const LayoutLine& first = para.lines[0];
    // The trailing space stands at 90 and the content ends there.
    EXPECT_EQ(first.positions.size(), 11u);
    EXPECT_EQ(first.positions[9], 90);
    EXPECT_EQ(first.positions.back(), 90);
    EXPECT_EQ(first.start, 0u);
    EXPECT_EQ(first.end, 10u);
    EXPECT_EQ(para.lines[1].top, 13);
    EXPECT_EQ(para.lines[1].baseline, 23);
    EXPECT_EQ(para.height, 26);
}

TEST(BreakLines, AlignsAndJustifies)
{
    struct Case {
        doc::ParaAlign align;
        float first_b;      // x of the first 'b'
        float first_end;    // content end of line 1
        float second_c;     // x of the first 'c'
        float second_end;   // content end of line 2
    };
    const Case cases[] = {
        {doc::ParaAlign::Left, 50, 90, 0, 40},
        {doc::ParaAlign::Center, 55, 95, 30, 70},
        {doc::ParaAlign::Right, 60, 100, 60, 100},
        // The inner space takes the free room; the trailing one and the last line do not.
        {doc::ParaAlign::Justify, 60, 100, 0, 40},
        // Every cluster moves apart, the last line too.
        {doc::ParaAlign::Distribute, 50 + 10 * 5.0f / 9, 100, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        ParaLayout para = para_of("aaaa bbbb cccc");
        para.format.align = c.align;
        lay_out(para, settings_at(100));
        ASSERT_EQ(para.lines.size(), 2u);
        EXPECT_FLOAT_EQ(para.lines[0].positions[5], c.first_b);
        EXPECT_FLOAT_EQ(para.lines[0].positions.back(), c.first_end);
        EXPECT_FLOAT_EQ(para.lines[1].positions[0], c.second_c);
        EXPECT_FLOAT_EQ(para.lines[1].positions.back(), c.second_end);
    }
}

TEST(BreakLines, BreakCharactersEndLinesAndAreNotJustified)
{
    ParaLayout para = para_of("aa bb\ncc dd\f");
    para.format.align = doc::ParaAlign::Justify;
    lay_out(para, settings_at(100));
    // The final break character gets an extra empty line.
    EXPECT_EQ(line_ranges(para), (std::vector<std::string>{"0-6 1", "6-12 2", "12-12 4"}));
    EXPECT_EQ(para.lines[0].positions[3], 30);  // not stretched
    const LayoutLine& last = para.lines[2];
    EXPECT_EQ(last.positions, (std::vector<float>{0}));
    EXPECT_EQ(last.start, 12u);
    EXPECT_EQ(last.top, 26);
    EXPECT_EQ(last.height, 13);
    EXPECT_EQ(para.height, 39);

    ParaLayout distributed = para_of("aa bb\ncc");
    distributed.format.align = doc::ParaAlign::Distribute;
    lay_out(distributed, settings_at(100));
    EXPECT_GT(distributed.lines[0].positions[3], 30);
}

TEST(BreakLines, EmergencyBreaksStayOutOfKeepRanges)
{
    ParaLayout para = para_of("aaaaaaaaaaaaaaa");
    lay_out(para, settings_at(100));
    EXPECT_EQ(line_ranges(para), (std::vector<std::string>{"0-10 0", "10-15 4"}));

    // An Arabic word is placed whole and overflows its line.
    ParaLayout kept = para_of("aaaaaaaaaaaaaaa bb");
    kept.keep_ranges.push_back(TextRange{0, 16});
    lay_out(kept, settings_at(100));
    EXPECT_EQ(line_ranges(kept), (std::vector<std::string>{"0-16 0", "16-18 4"}));
    EXPECT_EQ(kept.lines[0].positions.back(), 150);
}

TEST(BreakLines, HyphenatesAtHyphenPoints)
{
    ParaLayout para = para_of("aaaaa~bbbbbbb");
    lay_out(para, settings_at(100));
    ASSERT_EQ(line_ranges(para), (std::vector<std::string>{"0-6 0", "6-13 4"}));
    const LayoutLine& line = para.lines[0];
    EXPECT_TRUE(line.hyphenated);
    EXPECT_EQ(line.hyphen_glyph, 16u);
    EXPECT_EQ(line.hyphen_width, kHyphen);
    EXPECT_EQ(line.positions.back(), 55);
    EXPECT_FALSE(para.lines[1].hyphenated);
}

TEST(BreakLines, TheHyphenationZoneGivesUpHyphensThatLeaveLittleRoom)
{
    for (float zone : {18.0f, 60.0f}) {
        SCOPED_TRACE(zone);
        ParaLayout para = para_of("aaaa bbb~cccccc");
        LineBreakSettings s = settings_at(100);
        s.hyphenation_zone = zone;
        lay_out(para, s);
        // With 18 pt the hyphen leaves 15 pt free; with 60 pt the word break's 50 pt is within the zone.
        EXPECT_EQ(para.lines[0].end_cluster, zone < 50 ? 9u : 5u);
        EXPECT_EQ(para.lines[0].hyphenated, zone < 50);
    }
}

TEST(BreakLines, LimitsConsecutiveHyphens)
{
    ParaLayout para = para_of("aaaaaaaa~aaaaaaaa~aaaaaaaa~aaaaaaaa");
    LineBreakSettings s = settings_at(100);
    s.consecutive_hyphen_limit = 2;
    lay_out(para, s);
    ASSERT_GE(para.lines.size(), 3u);
    EXPECT_TRUE(para.lines[0].hyphenated);
    EXPECT_TRUE(para.lines[1].hyphenated);
    EXPECT_FALSE(para.lines[2].hyphenated);
    EXPECT_EQ(para.lines[2].end_cluster, 29u);  // an emergency break, without a hyphen
}

TEST(BreakLines, TabsLandOnTheirStops)
{
    struct Case {
        const char* what;
        std::string pattern;
        std::vector<doc::TabStop> stops;
        std::size_t probe;  // cluster whose x is checked
        float x;
    };
    using doc::TabAlign;
    const Case cases[] = {
        {"default stop", "a\tb", {}, 2, 36},
        {"default stop after 36", "aaaa\tb", {}, 5, 72},
        {"custom left", "a\tb", {{50, TabAlign::Left}}, 2, 50},
        {"right: the text ends at the stop", "\tbbb", {{300, TabAlign::Right}}, 1, 270},
        {"centre", "\tbbbb", {{100, TabAlign::Center}}, 1, 80},
        {"decimal: settled like a right tab at the end", "\t12.5", {{200, TabAlign::Decimal}}, 1, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParaLayout para = para_of(c.pattern);
        para.format.tabs = c.stops;
        lay_out(para, settings_at(400));
        ASSERT_EQ(para.lines.size(), 1u);
        EXPECT_FLOAT_EQ(para.lines[0].positions[c.probe], c.x);
    }
}

TEST(BreakLines, ALeftTabBeyondTheLimitEndsTheLine)
{
    ParaLayout para = para_of("aa\tbb");
    para.format.tabs = {{150, doc::TabAlign::Left, doc::TabLeader::Dot}};
    lay_out(para, settings_at(100));
    EXPECT_EQ(line_ranges(para), (std::vector<std::string>{"0-3 0", "3-5 4"}));
    EXPECT_EQ(para.clusters[2].advance, 0);
    EXPECT_EQ(para.lines[0].leaders, (std::vector<LineLeader>{{2, 1}}));
}

TEST(BreakLines, OnlyTheTextAfterTheLastTabIsShifted)
{
    ParaLayout para = para_of("aa\tbb");
    para.format.align = doc::ParaAlign::Center;
    lay_out(para, settings_at(100));
    const LayoutLine& line = para.lines[0];
    EXPECT_EQ(line.positions[0], 0);
    EXPECT_EQ(line.positions[1], 10);
    // bb starts at the stop 36 and ends at 56: centring moves it by (100 - 56) / 2.
    EXPECT_FLOAT_EQ(line.positions[3], 36 + 22);
}

ListLabel label_of(float width)
{
    ListLabel label;
    label.width = width;
    label.ascent = 10;
    label.run = 0;
    return label;
}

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
