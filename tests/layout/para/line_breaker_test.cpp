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

}
}
