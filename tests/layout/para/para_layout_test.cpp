#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

Cluster cluster(std::uint32_t start, std::uint32_t end, float advance, ClusterKind kind = ClusterKind::Text)
{
    Cluster c;
    c.kind = kind;
    c.start = start;
    c.end = end;
    c.advance = advance;
    return c;
}

// Lays the clusters out left to right from x = 0, one line per [first, end) range given.
struct LineSpec {
    std::size_t first = 0;
    std::size_t end = 0;
    LineEnd end_kind = LineEnd::Wrapped;
};

ParaLayout ltr_paragraph(std::vector<Cluster> clusters, std::vector<LineSpec> specs)
{
    ParaLayout para;
    para.clusters = std::move(clusters);
    para.text_len = para.clusters.empty() ? 0 : para.clusters.back().end;
    for (const LineSpec& spec : specs) {
        LayoutLine line;
        line.first_cluster = spec.first;
        line.end_cluster = spec.end;
        line.end_kind = spec.end_kind;
        line.start = spec.first < para.clusters.size() ? para.clusters[spec.first].start : para.text_len;
        line.end = spec.end > spec.first ? para.clusters[spec.end - 1].end : line.start;
        float x = 0;
        for (std::size_t i = spec.first; i < spec.end; ++i) {
            line.positions.push_back(x);
            x += para.clusters[i].advance;
        }
        line.positions.push_back(x);
        para.lines.push_back(std::move(line));
    }
    return para;
}

TEST(LineCaretX, LeftToRightLine)
{
    // "ab " wrapped, then "cd" ending the paragraph.
    ParaLayout para = ltr_paragraph({cluster(0, 1, 5), cluster(1, 2, 6), cluster(2, 3, 3, ClusterKind::Space),
                                     cluster(3, 4, 7), cluster(4, 5, 8)},
                                    {{0, 3, LineEnd::Wrapped}, {3, 5, LineEnd::ParagraphEnd}});
    struct Case {
        std::size_t line;
        std::size_t offset;
        std::optional<float> x;
    };
    const Case cases[] = {
        {0, 0, 0.0f}, {0, 1, 5.0f}, {0, 2, 11.0f},
        {0, 3, 14.0f},  // the line's end: the content end
        {1, 3, 0.0f}, {1, 5, 15.0f}, {1, 99, 15.0f},
        {2, 0, std::nullopt},  // no such line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " offset " << c.offset);
        EXPECT_EQ(line_caret_x(para, c.line, c.offset), c.x);
    }
}

TEST(LineCaretX, LineWithoutClustersGivesItsContentEnd)
{
    ParaLayout para;
    LayoutLine line;
    line.positions = {12.5f};
    para.lines.push_back(line);
    EXPECT_EQ(line_caret_x(para, 0, 0), 12.5f);
    para.lines[0].positions.clear();
    EXPECT_EQ(line_caret_x(para, 0, 0), std::nullopt);
}

// A right-to-left paragraph: an Arabic word (level 1, two clusters of 2 bytes), a Latin word
// (level 2) and Arabic again. Visually the Latin word sits in the middle, left to right.
ParaLayout bidi_paragraph()
{
    ParaLayout para;
    para.clusters = {cluster(0, 2, 10), cluster(2, 4, 10), cluster(4, 5, 5), cluster(5, 6, 5), cluster(6, 8, 10)};
    para.text_len = 8;
    LayoutLine line;
    line.first_cluster = 0;
    line.end_cluster = 5;
    line.start = 0;
    line.end = 8;
    line.rtl = true;
    line.end_kind = LineEnd::ParagraphEnd;
    // Visual order from the left: cluster 4, clusters 2 and 3 (left to right), clusters 1 and 0.
    line.visual = {{30, 10, 1}, {20, 10, 1}, {10, 5, 2}, {15, 5, 2}, {0, 10, 1}};
    line.positions = {30, 20, 10, 15, 0, 0};
    para.lines.push_back(line);
    return para;
}

TEST(LineCaretX, DirectionBoundariesGoToTheDeeperRun)
{
    ParaLayout para = bidi_paragraph();
    struct Case {
        std::size_t offset;
        float x;
        const char* why;
    };
    const Case cases[] = {
        {0, 40, "start of the line: leading (right) edge of a right-to-left cluster"},
        {1, 40, "inside the first cluster: its leading edge"},
        {2, 30, "between two level-1 clusters: the following cluster's leading edge"},
        {4, 10, "level 1 to level 2: the leading edge of the Latin cluster"},
        {5, 15, "inside the Latin run"},
        {6, 20, "level 2 back to level 1: the trailing edge of the Latin cluster"},
        {8, 0, "end of a right-to-left line: the last box's x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(line_caret_x(para, 0, c.offset), c.x);
    }
}

TEST(LineCaretX, HyphenatedRightToLeftLineEndsAHyphenFurtherLeft)
{
    ParaLayout para = bidi_paragraph();
    para.lines[0].hyphenated = true;
    para.lines[0].hyphen_width = 4;
    EXPECT_EQ(line_caret_x(para, 0, 8), -4.0f);
    para.lines[0].visual.back().level = 2;  // a left-to-right last box: x + width + hyphen
    EXPECT_EQ(line_caret_x(para, 0, 8), 14.0f);
}

TEST(LineCaretOffsets, EndStopsFollowHowTheLineEnds)
{
    ParaLayout para = ltr_paragraph(
        {cluster(0, 1, 5), cluster(1, 2, 5, ClusterKind::Space), cluster(2, 3, 5), cluster(3, 4, 0, ClusterKind::LineBreak),
         cluster(4, 5, 5)},
        {{0, 2, LineEnd::Wrapped}, {2, 4, LineEnd::LineBreak}, {4, 5, LineEnd::ParagraphEnd}});
    EXPECT_EQ(line_caret_offsets(para, 0), (std::vector<std::size_t>{0, 1}));  // wrapped: no stop at 2
    EXPECT_EQ(line_caret_offsets(para, 1), (std::vector<std::size_t>{2, 3}));  // nothing after the break
    EXPECT_EQ(line_caret_offsets(para, 2), (std::vector<std::size_t>{4, 5}));  // last line: its end
    EXPECT_TRUE(line_caret_offsets(para, 3).empty());

    // The last line offers its end even when it wrapped (the driver's paragraph end line).
    para.lines[2].end_kind = LineEnd::Wrapped;
    EXPECT_EQ(line_caret_offsets(para, 2), (std::vector<std::size_t>{4, 5}));

    ParaLayout empty;
    LayoutLine line;
    line.start = line.end = 7;
    empty.lines.push_back(line);
    EXPECT_EQ(line_caret_offsets(empty, 0), (std::vector<std::size_t>{7}));
}

TEST(LineOffsetAtX, NearestStopWithTiesToTheEarlier)
{
    ParaLayout para = ltr_paragraph({cluster(0, 1, 10), cluster(1, 2, 10), cluster(2, 3, 10)},
                                    {{0, 2, LineEnd::Wrapped}, {2, 3, LineEnd::ParagraphEnd}});
    struct Case {
        std::size_t line;
        float x;
        std::size_t offset;
    };
    const Case cases[] = {
        {0, -50, 0}, {0, 4, 0}, {0, 5, 0},  // halfway: the earlier stop
        {0, 6, 1}, {0, 19, 1},              // the wrapped end (x 20) is not offered
        {1, 4, 2}, {1, 6, 3},               // the last line offers its end
        {5, 0, 3},                          // past the last line: the paragraph's length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " x " << c.x);
        EXPECT_EQ(line_offset_at_x(para, c.line, c.x), c.offset);
    }
}

TEST(LineOffsetAtX, BidiLineUsesCaretStops)
{
    ParaLayout para = bidi_paragraph();
    // Stops 0, 2, 4, 5, 6, 8 at x 40, 30, 10, 15, 20, 0.
    EXPECT_EQ(line_offset_at_x(para, 0, 39), 0u);
    EXPECT_EQ(line_offset_at_x(para, 0, 11), 4u);
    EXPECT_EQ(line_offset_at_x(para, 0, 17.5f), 5u);  // tie between 5 (15) and 6 (20)
    EXPECT_EQ(line_offset_at_x(para, 0, 1), 8u);
}

TEST(LineRects, EmptyRangeGivesACaretSpanOnlyLeftToRight)
{
    ParaLayout ltr = ltr_paragraph({cluster(0, 1, 10), cluster(1, 2, 10)}, {{0, 2, LineEnd::ParagraphEnd}});
    EXPECT_EQ(line_rects(ltr, 0, 1, 1), (std::vector<Span>{{10, 10}}));
    EXPECT_EQ(line_rects(ltr, 0, 0, 2), (std::vector<Span>{{0, 20}}));
    EXPECT_TRUE(line_rects(ltr, 1, 0, 2).empty());

    ParaLayout bidi = bidi_paragraph();
    EXPECT_TRUE(line_rects(bidi, 0, 4, 4).empty());
}

TEST(LineRects, SelectionAcrossDirectionsIsSortedAndMerged)
{
    ParaLayout para = bidi_paragraph();
    // The Latin word alone: its two boxes touch and merge.
    EXPECT_EQ(line_rects(para, 0, 4, 6), (std::vector<Span>{{10, 20}}));
    // The second Arabic cluster touches the Latin word on screen, the first one does not.
    EXPECT_EQ(line_rects(para, 0, 2, 6), (std::vector<Span>{{10, 30}}));
    EXPECT_EQ(line_rects(para, 0, 0, 5), (std::vector<Span>{{10, 15}, {20, 40}}));
    // Boxes closer than 0.01 pt still merge; zero-width boxes give nothing.
    LayoutLine line;
    line.first_cluster = 0;
    line.end_cluster = 3;
    line.visual = {{10.005f, 5, 2}, {0, 10, 1}, {3, 0, 1}};
    EXPECT_EQ(line_cluster_spans(line, 0, 3), (std::vector<Span>{{0, 15.005f}}));
    EXPECT_EQ(line_cluster_spans(line, 2, 3), (std::vector<Span>{}));
}

TEST(LineClusterSpans, LeftToRightClampsToTheLine)
{
    LayoutLine line;
    line.first_cluster = 2;
    line.end_cluster = 4;
    line.positions = {0, 10, 25};
    EXPECT_EQ(line_cluster_spans(line, 0, 9), (std::vector<Span>{{0, 25}}));
    EXPECT_EQ(line_cluster_spans(line, 3, 4), (std::vector<Span>{{10, 25}}));
    EXPECT_TRUE(line_cluster_spans(line, 4, 9).empty());
}

TEST(DisplayCase, CapitalsAndSmallCapitals)
{
    RunStyle caps;
    caps.caps = true;
    RunStyle small;
    small.smallCaps = true;
    RunStyle plain;

    auto push_all = [](const RunStyle& style, std::u32string_view text) {
        std::string out;
        for (char32_t c : text)
            push_display_case(style, c, out);
        return out;
    };
    EXPECT_EQ(push_all(small, U"Ab1"), "AB1");
    EXPECT_EQ(push_all(caps, U"straße"), "STRASSE");
    EXPECT_EQ(push_all(plain, U"straße"), "straße");
    EXPECT_EQ(push_all(caps, U"ǆ"), "Ǆ");

    EXPECT_EQ(display_case_char(caps, U'ß'), U'S');
    EXPECT_EQ(display_case_char(caps, U'é'), U'É');
    EXPECT_EQ(display_case_char(caps, U'1'), U'1');
    EXPECT_EQ(display_case_char(small, U'A'), U'A');
    EXPECT_EQ(display_case_char(small, U'ж'), U'Ж');
    EXPECT_EQ(display_case_char(plain, U'a'), U'a');
    // Case mapping ignores the locale: a dotless capital I never appears.
    EXPECT_EQ(display_case_char(caps, U'i'), U'I');
}

}
}
