/*
 * Checks the wrappers that drawn items get: a clip for text in an overflowing cell, and a clip or
 * a turn for objects. It also checks that ink strokes can be left out. Cells are matched to text
 * lines by block path, so the first test depends on how the paths begin. The other tests call
 * convert_page_item or paint_object directly, which append to the list they are given, and so they
 * count items to see what was drawn.
 */
#include "layout/paint/display_list.h"
#include "layout/paint/object_items.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(DisplayList, ParagraphsOfAClippedCellAreClipped)
{
    doc::Document doc;
    auto para = synthetic_para("ab", {{2, plain_style()}});
    CellBox outer;
    outer.path = {0};
    outer.rect = {72, 72, 100, 20};
    // This flag is what asks for clipping; the inner cell is copied from this one and so carries
    // it too.
    outer.overflows = true;
    CellBox inner = outer;
    inner.path = {0, 0, 0, 2};
    inner.rect = {80, 72, 50, 20};
    LayoutPage page = letter_page(1);
    page.body.push_back(PageItem(outer));
    page.body.push_back(PageItem(inner));
    // The path begins with 0, 0, 0, which is the path of the outer cell, so this line is clipped.
    // The line at {1} below is outside the table and is drawn bare.
    page.body.push_back(PageItem(line_run(para, {0, 0, 0, 2, 1, 1, 0}, {80, 72})));
    page.body.push_back(PageItem(line_run(para, {1}, {72, 100})));
    DrawList out = page_overlay_items(doc, page, {});
    // The two cells draw nothing themselves, so the list holds the clip and the unclipped run.
    ASSERT_EQ(out.size(), 2u);
    const Clip* clip = out[0].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clip, outer.rect);  // the first matching cell, in collection order
    EXPECT_EQ(clip->children.size(), 1u);
    EXPECT_NE(out[1].get_if<Glyphs>(), nullptr);

    EXPECT_FALSE(clipped_cell_of_item(PageItem(Fill{})).has_value());
    // The box was given the path {0}; the two zeros added to it are the cell's place in the table.
    EXPECT_EQ(clipped_cell_of_item(PageItem(outer))->path, (doc::BlockPath{0, 0, 0}));
}

// Hidden ink leaves the ink strokes off the page, floating or in a drawing canvas, and keeps every
// other freeform shape.
TEST(DisplayList, HiddenInkLeavesOnlyTheStrokesOut)
{
    doc::Document doc;
    // Makes the same two-point path each time, so the ink tool is the one difference between the
    // shapes under test.
    const auto freeform = [](std::optional<doc::InkTool> ink) {
        doc::Freeform f;
        f.w = 10;
        f.h = 10;
        f.paths = {doc::FreePath{{{0, 0}, {10, 10}}, false}};
        f.ink = ink;
        return doc::Shared<doc::Freeform>(std::move(f));
    };
    ShapeBox stroke;
    stroke.rect = {100, 100, 40, 20};
    stroke.kind = doc::ShapeKind::Freeform;
    stroke.stroke = doc::Rgb{0, 0, 0};
    stroke.stroke_width = 1;
    stroke.freeform = freeform(doc::InkTool::Pen);
    ShapeBox drawn_shape = stroke;
    drawn_shape.freeform = freeform(std::nullopt);
    doc::InlineObject::Shape member;
    member.kind = doc::ShapeKind::Freeform;
    member.stroke = doc::Rgb{0, 0, 0};
    member.stroke_width = 1;
    member.freeform = freeform(doc::InkTool::Highlighter);
    member.w = 10;
    member.h = 10;
    doc::InlineObject::Group canvas;
    canvas.ch_w = 10;
    canvas.ch_h = 10;
    canvas.children.push_back(doc::GroupChild{0, 0, doc::InlineObject{member}});
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        PageDrawOptions options;
        options.hide_ink = hide;
        // Both calls below append to this list, so the counts add up: 1 then 2 with ink shown, 0
        // then 1 with ink hidden.
        DrawList out;
        convert_page_item(doc, PageItem(stroke), options, {}, out, 1);
        EXPECT_EQ(out.size(), hide ? 0u : 1u) << "the stroke";
        convert_page_item(doc, PageItem(drawn_shape), options, {}, out, 1);
        EXPECT_EQ(out.size(), hide ? 1u : 2u) << "a freeform that is no ink stays";
        DrawList in_canvas;
        // This path takes the hide flag as its own argument instead of reading it from the page
        // options.
        paint_object(doc, doc::InlineObject{canvas}, {0, 0, 50, 50}, 1, in_canvas, hide);
        // The canvas keeps its clip even when its one member is left out, so the clip may be
        // empty.
        ASSERT_EQ(in_canvas.size(), 1u);
        const Clip* clip = in_canvas[0].get_if<Clip>();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->children.size(), hide ? 0u : 1u) << "a canvas's stroke";
    }
}

TEST(DisplayList, ObjectsAreWrappedByTheirTurn)
{
    doc::Document doc;
    ShapeBox shape;
    shape.rect = {100, 100, 40, 20};
    shape.transform = {90, false, false};
    shape.kind = doc::ShapeKind::Ellipse;
    shape.fill = doc::Rgb{0x20, 0x40, 0x60};
    GraphicBox chart;
    chart.rect = {100, 200, 40, 20};
    Group group;
    group.rect = {0, 0, 300, 300};
    group.children = {PageItem(chart)};
    DrawList out;
    convert_page_item(doc, PageItem(shape), {}, {}, out, 1);
    convert_page_item(doc, PageItem(group), {}, {}, out, 1);
    ASSERT_EQ(out.size(), 2u);
    const Transform* turned = out[0].get_if<Transform>();
    ASSERT_NE(turned, nullptr);
    // The turn is about the middle of the box: 100 + 40 / 2 = 120 and 100 + 20 / 2 = 110.
    EXPECT_EQ(turned->centre, (Point{120, 110}));
    ASSERT_EQ(turned->children.size(), 1u);
    const Shape* drawn = turned->children[0].get_if<Shape>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->kind, static_cast<std::uint8_t>(doc::ShapeKind::Ellipse));
    EXPECT_EQ(drawn->fill, shape.fill);
    // The inner frame keeps its unturned width of 40; the quarter turn lives in the wrapper alone,
    // or it would be applied twice.
    EXPECT_EQ(drawn->frame.w, 40);
    const Clip* clip = out[1].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->children.size(), 1u);

    // A shape with neither fill nor outline draws nothing of its own.
    DrawList bare;
    shape.fill.reset();
    convert_page_item(doc, PageItem(shape), {}, {}, bare, 1);
    // The shape still has its turn of 90 degrees, so this also shows that no empty wrapper is left
    // in the list.
    EXPECT_TRUE(bare.empty());
}

}
}
