// Where floats land for each frame their position is measured in, and the area each wrap takes.

#include "layout/floats/float_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace calvera::layout {
namespace {

using doc::ObjAlign;
using doc::RelFrom;
using doc::WrapKind;

// Fed in as an offset, a turn and a distance, to check that each of them then counts as 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The text area runs from 72 to 540 across and from 72 to 720 down, 468 x 648 pt; the expected
// values below build on these edges.
doc::SectionProps letter_section()
{
    doc::SectionProps s;
    s.pageW = 612;
    s.pageH = 792;
    s.marginLeft = 72;
    s.marginRight = 72;
    s.marginTop = 72;
    s.marginBottom = 72;
    return s;
}

// An axis without an alignment is placed by its offset, `x` or `y`, counted from the start of its
// frame.
doc::Float at(RelFrom h, RelFrom v, std::optional<ObjAlign> ha = {}, std::optional<ObjAlign> va = {}, float x = 0,
              float y = 0)
{
    doc::Float f;
    f.wrap = WrapKind::Square;
    f.hRel = h;
    f.vRel = v;
    f.hAlign = ha;
    f.vAlign = va;
    f.x = x;
    f.y = y;
    return f;
}

// Each case places the same object and changes only the frame, alignment, page number or margins.
// Centring adds half the free space: in the margins x is 72 + (468 - 100) / 2 = 256. End alignment
// takes the object's size off the far edge: 540 - 100 = 440. An object wider than its frame may
// leave the paper, as in the left margin, where the end gives 72 - 100 = -28.
TEST(PlaceFloat, MeasuresFromEachFrameWithItsAlignment)
{
    const doc::SectionProps section = letter_section();
    doc::SectionProps mirrored = section;
    // The margins still add up to 144, so the text stays 468 pt wide but starts at 90. An even
    // page is later moved by 54 - 90 = -36, which is why a page offset of 10 is expected at 46:
    // after the move it stands at 10 on the paper.
    mirrored.marginLeft = 90;
    mirrored.marginRight = 54;
    doc::SectionProps gutter = section;
    // The gutter adds to the left margin, 72 + 18 = 90.
    gutter.gutter = 18;
    struct Case {
        std::string name;
        const doc::SectionProps* section;
        // Odd or even decides which side is inside: the left on page 1, the right on page 2.
        std::uint32_t page;
        bool mirror;
        doc::Float placement;
        float x;
        float y;
    };
    // A 100 x 40 object in the column [100, 300) of a paragraph at y 200.
    const Case cases[] = {
        {"column, offsets", &section, 1, false, at(RelFrom::Column, RelFrom::Paragraph, {}, {}, 10, 5), 110, 205},
        {"column, centred", &section, 1, false, at(RelFrom::Column, RelFrom::Paragraph, ObjAlign::Center), 150, 200},
        {"column, end", &section, 1, false, at(RelFrom::Column, RelFrom::Paragraph, ObjAlign::End), 200, 200},
        {"margin, centred", &section, 1, false, at(RelFrom::Margin, RelFrom::Margin, ObjAlign::Center, ObjAlign::Center),
         256, 72 + (648 - 40) / 2.0F},
        {"margin, end", &section, 1, false, at(RelFrom::Margin, RelFrom::Margin, ObjAlign::End, ObjAlign::End), 440,
         720 - 40},
        {"page, offsets", &section, 1, false, at(RelFrom::Page, RelFrom::Page, {}, {}, 10, 20), 10, 20},
        {"page, centred", &section, 1, false, at(RelFrom::Page, RelFrom::Page, ObjAlign::Center, ObjAlign::Center), 256,
         376},
        {"left margin, end", &section, 1, false, at(RelFrom::LeftMargin, RelFrom::TopMargin, ObjAlign::End, ObjAlign::End),
         72 - 100, 72 - 40},
        {"right margin, start", &section, 1, false,
         at(RelFrom::RightMargin, RelFrom::BottomMargin, ObjAlign::Start, ObjAlign::Start), 540, 720},
        {"inside margin, odd page", &section, 1, false, at(RelFrom::InsideMargin, RelFrom::Page, ObjAlign::Start), 0, 0},
        {"inside margin, even page", &section, 2, false, at(RelFrom::InsideMargin, RelFrom::Page, ObjAlign::Start), 540,
         0},
        {"outside margin, odd page", &section, 1, false, at(RelFrom::OutsideMargin, RelFrom::Page, ObjAlign::Start), 540,
         0},
        {"outside margin, even page", &section, 2, false, at(RelFrom::OutsideMargin, RelFrom::Page, ObjAlign::Start), 0,
         0},
        {"inside alignment, odd page", &section, 1, false, at(RelFrom::Margin, RelFrom::Page, ObjAlign::Inside), 72, 0},
        {"inside alignment, even page", &section, 2, false, at(RelFrom::Margin, RelFrom::Page, ObjAlign::Inside), 440, 0},
        {"outside alignment, odd page", &section, 1, false, at(RelFrom::Margin, RelFrom::Page, ObjAlign::Outside), 440,
         0},
        {"outside alignment, even page", &section, 2, false, at(RelFrom::Margin, RelFrom::Page, ObjAlign::Outside), 72,
         0},
        {"vertical inside is the top, outside the bottom", &section, 1, false,
         at(RelFrom::Page, RelFrom::Margin, ObjAlign::Start, ObjAlign::Outside), 0, 720 - 40},
        {"gutter widens the left margin", &gutter, 1, false, at(RelFrom::Margin, RelFrom::Page, ObjAlign::Start), 90, 0},
        // Mirrored margins: the driver moves even pages by marginRight - marginLeft afterwards, so
        // margin frames come out where the odd page has them and page frames stay on the paper.
        {"mirrored, odd page, margin centred", &mirrored, 1, true,
         at(RelFrom::Margin, RelFrom::Page, ObjAlign::Center), 90 + 184, 0},
        {"mirrored, even page, margin centred", &mirrored, 2, true,
         at(RelFrom::Margin, RelFrom::Page, ObjAlign::Center), 90 + 184, 0},
        {"mirrored, even page, page offset", &mirrored, 2, true, at(RelFrom::Page, RelFrom::Page, {}, {}, 10), 46, 0},
        {"mirrored, odd page, page offset", &mirrored, 1, true, at(RelFrom::Page, RelFrom::Page, {}, {}, 10), 10, 0},
        {"character and line keep the column and paragraph", &section, 1, false,
         at(RelFrom::Character, RelFrom::Line, {}, {}, 4, 6), 104, 206},
        {"a NaN offset counts as 0", &section, 1, false, at(RelFrom::Column, RelFrom::Paragraph, {}, {}, kNaN, kNaN), 100,
         200},
        {"huge offsets are clamped", &section, 1, false, at(RelFrom::Page, RelFrom::Page, {}, {}, 1e9F, -1e9F), 31680,
         -31680},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the area's origin at 0, 0 the results are page coordinates.
        const FlowArea area{c.section, 0, 0, c.page, c.mirror};
        // After the placement come the column's x and width, the paragraph's y, and the object's
        // width and height; the two 200s are a width and a y.
        const Rect r = place_float(area, c.placement, 100, 200, 200, 100, 40);
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.y);
        // Placement leaves the size alone, even where the offset is clamped.
        EXPECT_FLOAT_EQ(r.w, 100);
        EXPECT_FLOAT_EQ(r.h, 40);
    }
}

TEST(PlaceFloat, WithoutAPageFallsBackToTheBoxAndBoundsTheSize)
{
    // A header box at (72, 36) on the page: page frames count from the paper's corner.
    const doc::SectionProps section = letter_section();
    // The box's own corner is given as the origin, so results count from it and not from the
    // paper: page x 300 becomes 228, and page y 20 becomes -16, above the box.
    const FlowArea header{&section, 72, 36, 1, false};
    const Rect in_header = place_float(header, at(RelFrom::Page, RelFrom::Page, {}, {}, 300, 20), 0, 468, 0, 50, 50);
    EXPECT_FLOAT_EQ(in_header.x, 300 - 72);
    EXPECT_FLOAT_EQ(in_header.y, 20 - 36);

    // In a cell (no page) page and margin frames keep the cell and the paragraph.
    const Rect in_cell = place_float(std::nullopt, at(RelFrom::Page, RelFrom::Paragraph, ObjAlign::Outside, ObjAlign::Center),
                                     10, 200, 50, 40, 40);
    EXPECT_FLOAT_EQ(in_cell.x, 10 + 200 - 40);  // outside counts as the end without a page
    // The paragraph gives only a y and no height, so centring puts the object's middle on it: 50 -
    // 40 / 2 = 30.
    EXPECT_FLOAT_EQ(in_cell.y, 50 - 20);

    // A zero width is raised to 1 pt and a height of 5000 is cut to 4000.
    const Rect clamped = place_float(std::nullopt, at(RelFrom::Column, RelFrom::Paragraph), 0, 100, 0, 0, 5000);
    EXPECT_FLOAT_EQ(clamped.w, 1);
    EXPECT_FLOAT_EQ(clamped.h, 4000);
}

// Both axes share one set of words: left and top give the start, right and bottom the end.
// Matching is case-sensitive, so "Center" gives no alignment, just as an unlisted word does.
TEST(ParseFrameAlign, ReadsTheFrameWords)
{
    struct Case {
        const char* word;
        std::optional<ObjAlign> align;
    };
    const Case cases[] = {
        {"left", ObjAlign::Start},   {"top", ObjAlign::Start},      {"center", ObjAlign::Center},
        {"right", ObjAlign::End},    {"bottom", ObjAlign::End},     {"inside", ObjAlign::Inside},
        {"outside", ObjAlign::Outside}, {"inline", std::nullopt}, {"Center", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(parse_frame_align(doc::OptStr(c.word)), c.align);
    }
    // An absent word gives no alignment either.
    EXPECT_EQ(parse_frame_align(doc::OptStr()), std::nullopt);
}

// A frame's words and spaces become the same Float that place_float and float_exclusion take, so
// frames need no placement rules of their own.
TEST(FrameFloat, MapsWrapAndAnchors)
{
    doc::TextFrame frame;
    // "notBeside" keeps text off both sides, which is what the top-and-bottom wrap does.
    frame.wrap = "notBeside";
    frame.hAnchor = "page";
    frame.vAnchor = "text";
    frame.xAlign = doc::OptStr("outside");
    // One horizontal space serves as the distance on both sides; the vertical space is used twice,
    // above and below.
    frame.hSpace = 9;
    frame.vSpace = 4;
    const doc::Float f = frame_float(frame);
    EXPECT_EQ(f.wrap, WrapKind::TopAndBottom);
    EXPECT_EQ(f.hRel, RelFrom::Page);
    EXPECT_EQ(f.vRel, RelFrom::Paragraph);
    EXPECT_EQ(f.hAlign, ObjAlign::Outside);
    // The frame sets no vertical alignment, so none may appear in the float.
    EXPECT_EQ(f.vAlign, std::nullopt);
    EXPECT_FLOAT_EQ(f.dist, 9);
    EXPECT_FLOAT_EQ(f.distTop, 4);
    EXPECT_FLOAT_EQ(f.distBottom, 4);
    // Only the wrap word changes from here on. With "none" the frame takes no room from the text,
    // like an object in front of it.
    frame.wrap = "none";
    EXPECT_EQ(frame_float(frame).wrap, WrapKind::InFrontOfText);
    frame.wrap = "around";
    EXPECT_EQ(frame_float(frame).wrap, WrapKind::Square);
}

TEST(FloatExclusion, TakesTheAreaEachWrapAsks)
{
    const Rect rect{100, 200, 100, 20};
    struct Case {
        const char* name;
        WrapKind wrap;
        // The turn comes first and the distances are added to the turned box. At 90 degrees the
        // box spans 140..160 by 160..260; a side distance of 2 and 1 above and below then give
        // 138..162 by 159..261.
        float rot;
        // Side distances are cut to 1584; a negative or NaN distance counts as 0.
        float dist;
        float top;
        float bottom;
        std::optional<Exclusion> expected;
    };
    // The wrap side and the contour are left out because every case expects the same for them,
    // checked at the end of the loop.
    const auto ex = [](float left, float top, float right, float bottom, bool top_bottom) {
        Exclusion e;
        e.left = left;
        e.top = top;
        e.right = right;
        e.bottom = bottom;
        e.top_bottom = top_bottom;
        return e;
    };
    const Case cases[] = {
        {"inline", WrapKind::Inline, 0, 9, 0, 0, std::nullopt},
        {"behind the text", WrapKind::BehindText, 0, 9, 0, 0, std::nullopt},
        {"in front of the text", WrapKind::InFrontOfText, 0, 9, 0, 0, std::nullopt},
        {"square with distances", WrapKind::Square, 0, 9, 4, 6, ex(91, 196, 209, 226, false)},
        {"top and bottom", WrapKind::TopAndBottom, 0, 0, 3, 3, ex(100, 197, 200, 223, true)},
        {"tight without a polygon is square", WrapKind::Tight, 0, 0, 0, 0, ex(100, 200, 200, 220, false)},
        // Turned a quarter about its centre (150, 210): 20 wide and 100 high.
        {"square, turned 90", WrapKind::Square, 90, 2, 1, 1, ex(138, 159, 162, 261, false)},
        {"square, turned -270 is 90", WrapKind::Square, -270, 0, 0, 0, ex(140, 160, 160, 260, false)},
        {"a NaN turn counts as none", WrapKind::Square, kNaN, 0, 0, 0, ex(100, 200, 200, 220, false)},
        {"distances are bounded and NaN is none", WrapKind::Square, 0, 5000, kNaN, -3,
         ex(100 - 1584, 200, 200 + 1584, 220, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Float f;
        f.wrap = c.wrap;
        f.rot = c.rot;
        f.dist = c.dist;
        f.distTop = c.top;
        f.distBottom = c.bottom;
        f.wrapText = doc::WrapSide::Largest;
        const auto got = float_exclusion(rect, f);
        // Both must be present or both absent; past this line an empty result means that the case
        // expected none.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got)
            continue;
        EXPECT_NEAR(got->left, c.expected->left, 0.01);
        EXPECT_NEAR(got->top, c.expected->top, 0.01);
        EXPECT_NEAR(got->right, c.expected->right, 0.01);
        EXPECT_NEAR(got->bottom, c.expected->bottom, 0.01);
        EXPECT_EQ(got->top_bottom, c.expected->top_bottom);
        EXPECT_EQ(got->side, 3) << "the wrap side is carried";
        // No outline is passed in, so even the tight wrap has no contour here.
        EXPECT_FALSE(got->contour);
    }
}

TEST(ContourWrapArea, MapsThePolygonOntoTheBoxWithItsDistances)
{
    // Outline points are fractions of the object's box, so this square is the whole box.
    const std::vector<ContourPoint> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    doc::Float f;
    f.wrap = WrapKind::Tight;
    f.dist = 9;
    f.distTop = 4;
    f.distBottom = 6;
    const auto area = contour_wrap_area(Rect{10, 20, 100, 50}, f, square);
    ASSERT_TRUE(area);
    // The distances widen the rectangle only: x is 10 - 9 = 1, y is 20 - 4 = 16, the width 100 + 2
    // * 9 = 118 and the height 50 + 4 + 6 = 60.
    EXPECT_FLOAT_EQ(area->rect.x, 1);
    EXPECT_FLOAT_EQ(area->rect.y, 16);
    EXPECT_FLOAT_EQ(area->rect.w, 118);
    EXPECT_FLOAT_EQ(area->rect.h, 60);
    // Points count from the widened rectangle's corner, so the box's own corner lies at (10 - 1,
    // 20 - 16) = (9, 4). The outline keeps the object's size; the distances do not push it out.
    const std::vector<ContourPoint> moved{{9, 4}, {109, 4}, {109, 54}, {9, 54}};
    EXPECT_EQ(area->contour->points, moved);
    EXPECT_FALSE(area->contour->through);

    // The same outline with the same distances shares a fingerprint; through is told apart.
    const auto again = contour_wrap_area(Rect{10, 20, 100, 50}, f, square);
    EXPECT_EQ(again->contour->fingerprint, area->contour->fingerprint);
    // Only the wrap kind changes, so the new fingerprint can come from nothing else.
    f.wrap = WrapKind::Through;
    EXPECT_NE(contour_wrap_area(Rect{10, 20, 100, 50}, f, square)->contour->fingerprint, area->contour->fingerprint);

    // A quarter turn about the centre (60, 45) of a 100 x 50 box: 50 wide and 100 high.
    f.dist = f.distTop = f.distBottom = 0;
    // 450 is one full turn and 90 degrees; the full turn drops out.
    f.rot = 450;
    const auto turned = contour_wrap_area(Rect{10, 20, 100, 50}, f, square);
    // Half the turned size is taken off the centre: 60 - 25 = 35 and 45 - 50 = -5. A negative y is
    // kept.
    EXPECT_NEAR(turned->rect.x, 35, 0.001);
    EXPECT_NEAR(turned->rect.y, -5, 0.001);
    EXPECT_NEAR(turned->rect.w, 50, 0.001);
    EXPECT_NEAR(turned->rect.h, 100, 0.001);

    // Two points enclose no area, so there is nothing to wrap around.
    EXPECT_FALSE(contour_wrap_area(Rect{0, 0, 10, 10}, f, std::vector<ContourPoint>{{0, 0}, {1, 1}}));
}

TEST(FloatExclusion, TightWithAPolygonFollowsTheOutline)
{
    doc::Float f;
    f.wrap = WrapKind::Tight;
    doc::WrapPolygon polygon;
    // The polygon's coordinates run from 0 to 21600 over the object's width and height, whatever
    // its size in points; wrap_contour turns them into fractions, so (21600, 10800) becomes (1,
    // 0.5).
    polygon.points = {{0, 0}, {21600, 10800}, {0, 21600}};
    f.wrapPolygon = polygon;
    const auto outline = wrap_contour(f);
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->size(), 3U);
    EXPECT_FLOAT_EQ((*outline)[1].x, 1.0F);
    EXPECT_FLOAT_EQ((*outline)[1].y, 0.5F);

    // The outline is passed in by the caller; the float's own polygon has to go through
    // wrap_contour first.
    const auto e = float_exclusion(Rect{100, 100, 80, 40}, f, *outline);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->contour);
    // The triangle spans the full width and there are no distances, so the outer edges are those
    // of the box, 100 and 100 + 80.
    EXPECT_FLOAT_EQ(e->left, 100);
    EXPECT_FLOAT_EQ(e->right, 180);

    // The polygon stays on the float; only the wrap kind decides that it is ignored.
    f.wrap = WrapKind::Square;
    EXPECT_FALSE(wrap_contour(f)) << "square wraps follow the rectangle whatever the object carries";
}

TEST(ExclusionsBelow, MovesToTheParagraphAndDropsWhatEndsAbove)
{
    Exclusion ends_at{};
    ends_at.top = 50;
    // Ends exactly at the paragraph's y of 100. Touching is not reaching, so this one is dropped.
    ends_at.bottom = 100;
    ends_at.left = 80;
    ends_at.right = 120;
    Exclusion reaches = ends_at;
    reaches.bottom = 130;
    reaches.top_bottom = true;
    const std::vector<Exclusion> page{ends_at, reaches};
    // 72 and 100 are the paragraph's x and y on the page; both are subtracted from what remains.
    const auto got = exclusions_below(page, 72, 100);
    ASSERT_EQ(got.size(), 1U);
    // 50 - 100: an area that began above the paragraph keeps its negative top and is not cut at 0.
    EXPECT_FLOAT_EQ(got[0].top, -50);
    EXPECT_FLOAT_EQ(got[0].bottom, 30);
    EXPECT_FLOAT_EQ(got[0].left, 8);
    EXPECT_FLOAT_EQ(got[0].right, 48);
    // The flag was set only on the second exclusion, so it also shows which of the two was kept.
    EXPECT_TRUE(got[0].top_bottom);
}

}
}
