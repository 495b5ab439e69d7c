/*
 * Checks where line_caret_x puts the caret for a byte offset, first on plain lines, then on a
 * mixed-direction line and a hyphenated one. The lines are hand-built, so the expected x can be
 * worked out from positions and boxes. A missing line, or one with neither clusters nor positions,
 * yields no x.
 */
#include "layout/para/para_layout.h"

#include "para_layout_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace para_layout_fixtures;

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
    // With no clusters to search, the single closing position is the answer.
    EXPECT_EQ(line_caret_x(para, 0, 0), 12.5f);
    para.lines[0].positions.clear();
    EXPECT_EQ(line_caret_x(para, 0, 0), std::nullopt);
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
    // The last box starts at 0 and reads leftwards, so the hyphen's width is subtracted: 0 - 4 =
    // -4.
    EXPECT_EQ(line_caret_x(para, 0, 8), -4.0f);
    para.lines[0].visual.back().level = 2;  // a left-to-right last box: x + width + hyphen
    EXPECT_EQ(line_caret_x(para, 0, 8), 14.0f);
}

}
}
