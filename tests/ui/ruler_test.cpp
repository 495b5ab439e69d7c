// The rulers' arithmetic apart from the window: ticks and numbers per unit and zoom, the margins,
// indents and tab positions a drag asks for, the tab command a finished drag sends, and where the
// mini toolbar goes.

#include "ui/canvas/mini_toolbar.h"
#include "ui/canvas/ruler_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::ui {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Finds the first mark within 0.01 of a position, since positions computed in floats need not
// match exactly; null when there is none. The pointer refers into the given vector, so that vector
// must outlive it.
const RulerMark* mark_at(const std::vector<RulerMark>& marks, float at)
{
    for (const RulerMark& m : marks) {
        if (std::abs(m.at - at) < 0.01f)
            return &m;
    }
    return nullptr;
}

TEST(RulerMarks, InchesAtFullSizeFromALeftMarginOf72)
{
    // The zero lies at 72 on a page 612 wide, and the scale of 4/3 turns points into screen units.
    // Marks run both ways from the zero and stay on the page.
    const auto marks = ruler_marks(72, 612, ruler_unit(engine::Units::Inches), 4.0f / 3);
    EXPECT_FALSE(mark_at(marks, 72)) << "the zero has no mark";
    ASSERT_TRUE(mark_at(marks, 144));
    EXPECT_EQ(mark_at(marks, 144)->number, 1) << "an inch right of the margin";
    ASSERT_TRUE(mark_at(marks, 0));
    EXPECT_EQ(mark_at(marks, 0)->number, 1) << "an inch left of it reads 1 too, without a sign";
    EXPECT_EQ(mark_at(marks, 72 + 36)->length, 5.0f) << "half inch";
    EXPECT_EQ(mark_at(marks, 72 + 18)->length, 3.0f) << "quarter inch";
    EXPECT_EQ(mark_at(marks, 72 + 9)->length, 1.5f) << "eighth inch";
    ASSERT_TRUE(mark_at(marks, 576));
    // (576 - 72) / 72 = 7 inches from the zero.
    EXPECT_EQ(mark_at(marks, 576)->number, 7);
    EXPECT_EQ(mark_at(marks, 612)->length, 5.0f) << "the page ends half an inch further";
    for (const RulerMark& m : marks) {
        EXPECT_GE(m.at, 0);
        EXPECT_LE(m.at, 612);
    }
}

TEST(RulerMarks, MetricUnitsHaveNoThreePointTicksAndMillimetresCountByTen)
{
    // One centimetre in points, about 28.35, as an inch is 72 points or 2.54 cm.
    const float cm = 72.0f / 2.54f;
    const auto marks = ruler_marks(72, 595, ruler_unit(engine::Units::Centimeters), 4.0f / 3);
    EXPECT_EQ(mark_at(marks, 72 + cm / 4)->length, 1.5f);
    EXPECT_EQ(mark_at(marks, 72 + cm / 2)->length, 5.0f);
    for (const RulerMark& m : marks)
        EXPECT_NE(m.length, 3.0f);
    EXPECT_EQ(mark_at(marks, 72 + cm)->number, 1);
    const auto mm = ruler_marks(72, 595, ruler_unit(engine::Units::Millimeters), 4.0f / 3);
    // The mark one centimetre from the zero reads 10 in millimetres where centimetres read 1.
    EXPECT_EQ(mark_at(mm, 72 + cm)->number, 10);
    EXPECT_EQ(mark_at(mm, 72 + 2 * cm)->number, 20);
    const auto points = ruler_marks(72, 612, ruler_unit(engine::Units::Points), 4.0f / 3);
    EXPECT_EQ(mark_at(points, 144)->number, 72);
    const auto picas = ruler_marks(72, 612, ruler_unit(engine::Units::Picas), 4.0f / 3);
    // 72 points from the zero are 6 picas of 12 points each.
    EXPECT_EQ(mark_at(picas, 144)->number, 6);
}

TEST(RulerMarks, AtAQuarterSizeTheOddEighthsGo)
{
    // The scale is 1/3 here, so eighths 9 points apart would stand 3 screen units apart and are
    // dropped, while quarters at 18 points keep 6.
    const auto marks = ruler_marks(72, 612, ruler_unit(engine::Units::Inches), 4.0f / 3 * 0.25f);
    EXPECT_FALSE(mark_at(marks, 72 + 9)) << "ticks 3 points apart are too close";
    ASSERT_TRUE(mark_at(marks, 72 + 18));
    EXPECT_EQ(mark_at(marks, 72 + 18)->length, 3.0f);
    // A zero position that is not a number gives no marks at all.
    EXPECT_TRUE(ruler_marks(kNaN, 612, ruler_unit(engine::Units::Inches), 1).empty());
}

TEST(RulerAxis, MirroredPositionsCountFromTheRightEdge)
{
    const RulerAxis plain{100, 2, 612, false};
    const RulerAxis mirrored{100, 2, 612, true};
    EXPECT_FLOAT_EQ(plain.to_screen(72), 244);
    // The position is measured back from the page's right edge: 612 - 72 = 540 points, doubled by
    // the scale and moved by 100, gives 1180.
    EXPECT_FLOAT_EQ(mirrored.to_screen(72), 100 + (612 - 72) * 2);
    // The conversion must undo itself, or a dragged marker would not stay under the pointer.
    for (const float at : {0.0f, 72.0f, 300.5f})
        EXPECT_FLOAT_EQ(mirrored.from_screen(mirrored.to_screen(at)), at);
}

TEST(RulerDrags, MarginsSnapAndLeaveAnInchOfText)
{
    const doc::SectionProps section;  // Letter, one-inch margins
    // Margins snap to steps of 4.5 points: 86.4 / 4.5 = 19.2, so 19 steps give 85.5.
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {86.4f, 0}, section), 85.5f);
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {600, 0}, section), 612 - 72 - 72.0f)
        << "stops an inch before the right margin";
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {-30, 0}, section), 0);
    // Measured from the right edge, 612 - 500 = 112, which snaps up to 25 steps, 112.5.
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Right, {500, 0}, section), 112.5f) << "leftwards increases it";
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Top, {0, 100}, section), 99);
    // Measured from the bottom of the 792-point page, 792 - 700 = 92, which snaps to 90.
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Bottom, {0, 700}, section), 90);
    doc::SectionProps gutter;
    gutter.gutter = 36;
    // The pointer at 108 covers margin and gutter together, so 36 is taken off before the result
    // is returned.
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {108, 0}, gutter), 72) << "the gutter is not margin";
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {kNaN, 0}, section), 72) << "nothing finite: kept";
    doc::SectionProps endless;
    endless.pageW = kInf;
    // A page width that is not finite leaves no usable limit, so the current margin of 72 is
    // returned.
    EXPECT_FLOAT_EQ(margin_from_drag(MarginSide::Left, {90, 0}, endless), 72);
}

TEST(RulerDrags, Indents)
{
    EXPECT_FLOAT_EQ(first_line_from_drag(9, 0), 9);
    // The result is relative to the left indent: 10 - 36 = -26, which snaps to -27.
    EXPECT_FLOAT_EQ(first_line_from_drag(10, 36), -27) << "left of the left indent: hanging";
    EXPECT_FLOAT_EQ(left_indent_from_drag(468 + 30, 72, 468), 450) << "18 points before the right edge";
    // The lower limit is minus the margin, here 72, so the indent can reach the page's edge and no
    // further.
    EXPECT_FLOAT_EQ(left_indent_from_drag(-200, 72, 468), -72) << "not past the page's edge";
    // The distance from the right end of the text: 468 - 400 = 68, which snaps to 67.5.
    EXPECT_FLOAT_EQ(right_indent_from_drag(400, 468), 67.5f);
}

// A ruler at scale 1 with its zero at 72, so a screen x of 72 + n means position n. Tests change
// single fields of it to reach the edge cases.
RulerGeometry geometry()
{
    RulerGeometry g;
    g.axis = RulerAxis{0, 1, 612, false};
    g.origin = 72;
    g.max_pos = 468;
    g.snap_step = 4.5f;
    return g;
}

TEST(RulerTabs, PositionsSnapUnlessAltAndStayOnTheRuler)
{
    RulerGeometry g = geometry();
    // 37 / 4.5 is about 8.2, so 8 steps give 36; with Alt held the raw 37 stays.
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 72 + 37), 36);
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, true, 72 + 37), 37);
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 10), 0) << "clamped at the margin";
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 700), 468);
    // A step that is zero, negative or not a number turns snapping off instead of spoiling the
    // position.
    for (const float step : {0.0f, -4.5f, kNaN}) {
        g.snap_step = step;
        EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 72 + 37.2f), 37.2f) << step;
    }
    g.max_pos = -5;
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 200), 0) << "a negative limit acts as 0";
    g.max_pos = kNaN;
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 200), 0);
    g = geometry();
    // With a scale of 0 a screen position cannot be turned back into points.
    g.axis.scale = 0;
    EXPECT_FLOAT_EQ(ruler_pos_from_screen(g, false, 200), 0) << "no finite position: 0";
}

TEST(RulerTabs, TheCommandAFinishedDragSends)
{
    struct Case {
        std::optional<float> old_pos;
        float new_pos;
        bool remove;
        const char* params;  // compact JSON; empty for none
    };
    // Moving a tab clears its old position and sets the new one in a single command. Dragging off
    // a tab that was never placed sends nothing, nor does a move of just 0.3 points. A position
    // that is not a number is written as null.
    const Case cases[] = {
        {std::nullopt, 36, false, R"({"set":[{"align":"center","leader":"dot","pos":36.0}]})"},
        {std::nullopt, 36, true, ""},
        {72.0f, 72.3f, false, ""},
        {72.0f, 108, false, R"({"clear":[72.0],"set":[{"align":"center","leader":"dot","pos":108.0}]})"},
        {72.0f, 108, true, R"({"clear":[72.0]})"},
        {std::nullopt, kNaN, false, R"({"set":[{"align":"center","leader":"dot","pos":null}]})"},
    };
    for (const Case& c : cases) {
        RulerTabDrag drag;
        drag.old_pos = c.old_pos;
        drag.new_pos = c.new_pos;
        drag.remove_on_release = c.remove;
        drag.align = doc::TabAlign::Center;
        drag.leader = doc::TabLeader::Dot;
        const auto params = ruler_tab_params(drag);
        if (std::string(c.params).empty())
            EXPECT_FALSE(params) << c.new_pos;
        else
            EXPECT_EQ(params ? params->to_compact() : "", c.params);
    }
}

TEST(RulerTabs, TheKindBoxCyclesBothWays)
{
    using enum doc::TabAlign;
    doc::TabAlign kind = Left;
    // Five steps forward pass through each kind once and return to Left.
    for (const doc::TabAlign expected : {Center, Right, Decimal, Bar, Left}) {
        kind = next_tab_kind(kind, 1);
        EXPECT_EQ(kind, expected);
    }
    EXPECT_EQ(next_tab_kind(Left, -1), Bar);
    EXPECT_EQ(next_tab_kind(Clear, 1), Center) << "Clear counts as Left";
    EXPECT_EQ(tab_kind_name(Decimal), "Decimal");
}

TEST(RulerTabs, TheCaretLeavingTheParagraphEndsTheDrag)
{
    const doc::Pos at{doc::StoryRef::body(), {2}, 4};
    EXPECT_FALSE(left_paragraph(at, doc::Pos{doc::StoryRef::body(), {2}, 9})) << "offsets are not compared";
    EXPECT_TRUE(left_paragraph(at, doc::Pos{doc::StoryRef::body(), {3}, 4}));
    // The path is the same, but an equal path in another story is another paragraph.
    EXPECT_TRUE(left_paragraph(at, doc::Pos{doc::StoryRef::part(1), {2}, 4}));
}

TEST(MiniToolbarPlace, AboveBelowOrClampedIntoTheCanvas)
{
    const Rect canvas{{0, 100}, {1000, 800}};
    // The toolbar is 326 wide and 56 high, centred 4 points right of the given x. Its bottom is at
    // 400 - 8 = 392 and its top at 336, well inside the canvas.
    const auto above = mini_toolbar_rect(canvas, 300, 400);
    ASSERT_TRUE(above);
    EXPECT_FLOAT_EQ(above->min.x, 304 - 163);
    EXPECT_FLOAT_EQ(above->max.y, 392) << "its bottom 8 points above the line";
    // Above would need a top of 130 - 8 - 56 = 66, over the canvas's top at 100.
    const auto below = mini_toolbar_rect(canvas, 300, 130);
    ASSERT_TRUE(below);
    EXPECT_FLOAT_EQ(below->min.y, 138) << "no room above: 8 points below the line's top";
    const auto right = mini_toolbar_rect(canvas, 990, 400);
    EXPECT_FLOAT_EQ(right->min.x, 1000 - 326);
    const auto left = mini_toolbar_rect(canvas, -50, 400);
    EXPECT_FLOAT_EQ(left->min.x, 0);
    const auto narrow = mini_toolbar_rect(Rect{{10, 0}, {200, 800}}, 100, 400);
    EXPECT_FLOAT_EQ(narrow->min.x, 10) << "narrower than the toolbar: at the canvas's left";
    // 90 - 8 - 56 = 26, still inside a canvas that starts at 0.
    const auto low = mini_toolbar_rect(Rect{{0, 0}, {1000, 100}}, 100, 90);
    ASSERT_TRUE(low);
    EXPECT_FLOAT_EQ(low->min.y, 26) << "just room above";
    // Neither side has room: above would start at -44 and below would end at 84 in a canvas 40
    // high, so it is held at the top.
    const auto squeezed = mini_toolbar_rect(Rect{{0, 0}, {1000, 40}}, 100, 20);
    EXPECT_FLOAT_EQ(squeezed->min.y, 0);
    EXPECT_FALSE(mini_toolbar_rect(canvas, kNaN, 400));
    EXPECT_FALSE(mini_toolbar_rect(Rect{{0, 0}, {0, 100}}, 1, 1));
}

TEST(MiniToolbarPlace, SelectionsAreEqualByBothEnds)
{
    const doc::Pos a{doc::StoryRef::body(), {0}, 1}, b{doc::StoryRef::body(), {0}, 5};
    EXPECT_TRUE(selection_equals(engine::Selection{a, b}, engine::Selection{a, b}));
    // The same two positions in reverse order are a different selection.
    EXPECT_FALSE(selection_equals(engine::Selection{a, b}, engine::Selection{b, a}));
}

}
}
