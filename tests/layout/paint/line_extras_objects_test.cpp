/*
 * Paints hand-built paragraphs that hold tab leaders, inline objects or ruby and checks the items
 * that come out. The tests insert objects into a real paragraph, then overwrite the synthetic
 * layout's clusters, boxes and positions so that the expected coordinates can be added up by hand.
 * Text offsets, cluster numbers and object numbers are three separate counts, and they must agree
 * for an object to be found and placed.
 */
#include "fonts/glyphs.h"
#include "layout/math/math_layout.h"
#include "layout/paint/paragraph_painter.h"
#include "line_extras_fixtures.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;
using namespace line_extras_fixtures;

TEST(TabLeaders, DotsShareOneGridAndStopBeforeTheTabEnd)
{
    const fonts::FontFace* face = fixture::sans_face();
    // The advance of a full stop at size 10, converted from font units; it is the spacing of the
    // leader's grid.
    float a = static_cast<float>(fonts::glyph_advance(*face, fonts::glyph_for_char(*face, U'.')) * 10 /
                                 face->units_per_em);
    // The grid step has a floor of 1, which also keeps the remainder below from dividing by zero.
    a = std::max(a, 1.0F);
    doc::Document doc = document_with(doc::paragraph_from_text("a\tb", {}));
    std::vector<float> xs;
    for (float shift : {0.0F, 1.7F}) {
        auto para = synthetic_para("a\tb", {{3, plain_style(10)}});
        // Positions are cluster edges measured from the line's start: the tab runs from 6 + shift
        // to 36. Only its start differs between the two passes, so the last dot should not move.
        para->lines[0].positions = {0, 6 + shift, 36, 42};
        para->lines[0].leaders = {{1, 1}};
        DrawList out = paint(doc, *para);
        auto glyphs = items_of<Glyphs>(out);
        ASSERT_EQ(glyphs.size(), 2u);  // the text, then the leader
        const Glyphs& leader = *glyphs[1];
        EXPECT_TRUE(leader.text.empty());
        EXPECT_FALSE(leader.source.has_value());
        ASSERT_FALSE(leader.glyphs.empty());
        for (const PlacedGlyphId& g : leader.glyphs) {
            // The grid is counted from x = 0 of the page, not from the tab, which is what lines up
            // dots on separate lines. std::remainder gives the signed distance to the nearest
            // multiple, so a dot a hair under a grid line also passes.
            EXPECT_NEAR(std::remainder(g.x, a), 0, 1e-3);
            EXPECT_FLOAT_EQ(g.y, kBaselineY);
        }
        // The last dot starts more than 1.2 steps before the tab's end, which leaves a gap before
        // the following text.
        EXPECT_LT(leader.glyphs.back().x, kOrigin.x + 36 - 1.2F * a);
        EXPECT_GE(leader.glyphs.front().x, kOrigin.x + 6 + shift + a / 2 - 1e-3);
        xs.push_back(leader.glyphs.back().x);
    }
    EXPECT_FLOAT_EQ(xs[0], xs[1]);  // the last dots of both lines stand above each other
}

TEST(InlineObjects, PicturesAreDrawnAndOtherObjectsArePlaceholdersKeepingTheirText)
{
    // Offsets are UTF-8 bytes and an inserted object takes three, the length of U+FFFC. So the
    // picture goes in at 1 after "a", the bookmark at 5 after "b" (1 + 3 + 1), and the equation at
    // 9 after "c".
    doc::Paragraph p = doc::paragraph_from_text("abc", {});
    doc::InlineObject::Image image;
    image.media = "media/kite.png";
    image.alt = "A red kite";
    image.crop = {0.1F, 0, 0.2F, 0};
    image.w = 40;
    image.h = 32;
    doc::InlineObject::Equation equation;
    equation.linear = "x^2";
    (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(image), {});
    (void)doc::insert_object_in_paragraph(p, 5, doc::InlineObject(doc::InlineObject::BookmarkStart{"x"}), {});
    (void)doc::insert_object_in_paragraph(p, 9, doc::InlineObject(equation), {});
    std::string text = p.text();
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    // Clusters count the letters too, so the three objects sit at clusters 1, 3 and 5 while their
    // own numbers run 0, 1, 2.
    para->clusters[1].object = 0;
    para->clusters[1].advance = 40;
    para->clusters[3].object = 1;
    para->clusters[5].object = 2;
    para->clusters[5].advance = 20;
    // One pair for each object, in object order: the extent above the baseline, then below it. The
    // picture's 30 and 2 add up to its height of 32.
    para->object_boxes = {{30, 2}, {12, 0}, {10, 0}};
    // Seven edges bound six clusters: the picture spans 6 to 46, the bookmark has no width at 52,
    // and the equation spans 58 to 78.
    para->lines[0].positions = {0, 6, 46, 52, 52, 58, 78};
    doc::Document doc = document_with(std::move(p));
    DrawList out = paint(doc, *para);
    auto pictures = items_of<Picture>(out);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->media, "media/kite.png");
    // The frame's top is the baseline less the 30 above it, and the 32 of height then reaches 2
    // below.
    EXPECT_EQ(pictures[0]->frame, (layout::Rect{kOrigin.x + 6, kBaselineY - 30, 40, 32}));
    EXPECT_EQ(pictures[0]->extra, image.crop);
    EXPECT_FLOAT_EQ(pictures[0]->opacity, 1);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 1u);  // the bookmark draws nothing
    // The equation has no entry in para->equations here, so it falls back to a placeholder that
    // carries its linear text as alt.
    EXPECT_EQ(rects[0]->flags, kRectPlaceholder);
    EXPECT_EQ(rects[0]->alt, "x^2");
    EXPECT_FLOAT_EQ(rects[0]->x, kOrigin.x + 58);
    EXPECT_FLOAT_EQ(rects[0]->y, kBaselineY - 10);
}

// Shapes in a line, alone or in a group, are drawn by their kind and colours as the page draws
// floating ones, not as grey boxes.
TEST(InlineObjects, ShapesAndGroupsAreDrawnByTheirKind)
{
    doc::Paragraph p = doc::paragraph_from_text("ab", {});
    doc::InlineObject::Shape ellipse;
    ellipse.kind = doc::ShapeKind::Ellipse;
    ellipse.fill = doc::Rgb{68, 114, 196};
    ellipse.stroke = doc::Rgb{0, 0, 0};
    ellipse.stroke_width = 1;
    ellipse.w = 30;
    ellipse.h = 20;
    doc::InlineObject::Shape square = ellipse;
    square.kind = doc::ShapeKind::Rectangle;
    square.w = 10;
    square.h = 10;
    doc::InlineObject::Group group;
    group.w = 40;
    group.h = 20;
    // The child space has the same size as the group, so child offsets reach the page unscaled.
    group.ch_w = 40;
    group.ch_h = 20;
    group.children = {{0, 0, doc::InlineObject(square)}, {30, 10, doc::InlineObject(square)}};
    (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(ellipse), {});
    (void)doc::insert_object_in_paragraph(p, 4, doc::InlineObject(group), {});
    std::string text = p.text();
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    para->clusters[1].object = 0;
    para->clusters[1].advance = 30;
    para->clusters[2].object = 1;
    para->clusters[2].advance = 40;
    para->object_boxes = {{20, 0}, {20, 0}};
    para->lines[0].positions = {0, 6, 36, 76, 82};
    doc::Document doc = document_with(std::move(p));
    DrawList out = paint(doc, *para);
    EXPECT_TRUE(items_of<Rect>(out).empty()) << "no placeholder boxes";
    std::vector<const Shape*> shapes = items_of<Shape>(out);
    // Grouped shapes can arrive inside a Clip, one level down. They are appended after the
    // top-level shapes, which keeps the ellipse at index 0 and the squares in child order.
    for (const auto* clip : items_of<Clip>(out))
        for (const auto& child : clip->children)
            if (const auto* shape = child.get_if<Shape>())
                shapes.push_back(shape);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->kind, static_cast<std::uint8_t>(doc::ShapeKind::Ellipse));
    EXPECT_EQ(shapes[0]->frame, (layout::Rect{kOrigin.x + 6, kBaselineY - 20, 30, 20}));
    EXPECT_EQ(shapes[0]->fill, ellipse.fill);
    EXPECT_EQ(shapes[1]->frame, (layout::Rect{kOrigin.x + 36, kBaselineY - 20, 10, 10}));
    // The group starts at x = 36 with its top 20 above the baseline. The second child's offset of
    // (30, 10) therefore lands at 66, and 10 above the baseline.
    EXPECT_EQ(shapes[2]->frame, (layout::Rect{kOrigin.x + 66, kBaselineY - 10, 10, 10}));
}

// A laid-out equation is drawn from its own items, turned from y up on its baseline to the page's
// y down, in place of the placeholder box.
TEST(InlineObjects, EquationsDrawTheirGlyphsRulesAndStrokes)
{
    doc::Paragraph p = doc::paragraph_from_text("ab", {});
    doc::InlineObject::Equation equation;
    equation.linear = "x/y";
    (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(equation), {});
    const std::string text = p.text();
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    para->clusters[1].object = 0;
    para->clusters[1].advance = 12;
    para->object_boxes = {{9, 4}};
    para->lines[0].positions = {0, 6, 18, 24};
    auto layout = std::make_shared<EquationLayout>();
    // Item coordinates are relative to the equation's start, with y up: this glyph is 1 to the
    // right and 4 above the baseline, so on the page its y is kBaselineY - 4.
    layout->items.push_back(MathItem{MathGlyphs{{{5, 1, 4}}, "x", fixture::sans_face(), 7, false, true, {}}});
    // The rule's y is its lower edge. A page rectangle is placed by its top, so the height is
    // added before the flip: 2 + 0.5 = 2.5 above the baseline.
    layout->items.push_back(MathItem{MathRule{0.5F, 2, 11, 0.5F, {}}});
    auto stroke = std::make_shared<MathItem>(MathItem{MathLine{0, -1, 3, -1, 0.4F, {}, true}});
    // The stroke is nested in a box, so the painter has to look inside to draw it. Its y of -1
    // lies below the baseline and becomes kBaselineY + 1.
    layout->items.push_back(MathItem{MathBoxed{std::move(stroke)}});
    // The 0 is the object's number, not its cluster, which is 1.
    para->equations = {{0, layout}};
    const doc::Document doc = document_with(std::move(p));
    const DrawList out = paint(doc, *para);
    EXPECT_TRUE(items_of<Rect>(out).size() == 1) << "the rule, and no placeholder";
    const auto glyphs = items_of<Glyphs>(out);
    // The text around the equation also gives Glyphs items, so the equation's run is picked out by
    // its size of 7.
    const auto it = std::find_if(glyphs.begin(), glyphs.end(), [](const Glyphs* g) { return g->size == 7; });
    ASSERT_NE(it, glyphs.end());
    EXPECT_TRUE((*it)->synthetic_italic);
    EXPECT_EQ((*it)->glyphs[0], (PlacedGlyphId{5, kOrigin.x + 6 + 1, kBaselineY - 4}));
    const Rect& rule = *items_of<Rect>(out)[0];
    EXPECT_FLOAT_EQ(rule.x, kOrigin.x + 6.5F);
    EXPECT_FLOAT_EQ(rule.y, kBaselineY - 2.5F);
    EXPECT_FLOAT_EQ(rule.w, 11);
    const auto lines = items_of<Line>(out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0]->y0, kBaselineY + 1);
    EXPECT_FLOAT_EQ(lines[0]->x1, kOrigin.x + 9);
}

// A legacy check box field: four sides of its square, and the two diagonals when it is checked.
TEST(InlineObjects, CheckBoxFieldsDrawTheirSquare)
{
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        doc::Paragraph p = doc::paragraph_from_text("ab", {});
        doc::InlineObject::Field field;
        field.instr = " FORMCHECKBOX ";
        field.form = std::string("<w:ffData><w:checkBox><w:size w:val=\"20\"/><w:default w:val=\"") +
                     (checked ? "1" : "0") + "\"/></w:checkBox></w:ffData>";
        (void)doc::insert_object_in_paragraph(p, 1, doc::InlineObject(field), {});
        const std::string text = p.text();
        auto para = synthetic_para(text, {{text.size(), plain_style()}});
        para->clusters[1].object = 0;
        para->clusters[1].advance = 10;
        // 8 above and 2 below the baseline make a height of 10, equal to the advance, so the box
        // is square.
        para->object_boxes = {{8, 2}};
        para->lines[0].positions = {0, 6, 16, 22};
        const doc::Document doc = document_with(std::move(p));
        const DrawList out = paint(doc, *para);
        EXPECT_TRUE(items_of<Rect>(out).empty()) << "no placeholder";
        const auto lines = items_of<Line>(out);
        ASSERT_EQ(lines.size(), checked ? 6U : 4U);
        // The extremes start out inverted, so the first line replaces them all.
        float left = 1e9F;
        float right = -1e9F;
        float top = 1e9F;
        float bottom = -1e9F;
        // The diagonals count towards the extent too, so a checked box passes only if they stay
        // within the square.
        for (const Line* line : lines) {
            left = std::min({left, line->x0, line->x1});
            right = std::max({right, line->x0, line->x1});
            top = std::min({top, line->y0, line->y1});
            bottom = std::max({bottom, line->y0, line->y1});
        }
        EXPECT_FLOAT_EQ(left, kOrigin.x + 6);
        EXPECT_FLOAT_EQ(right, kOrigin.x + 16);
        EXPECT_FLOAT_EQ(top, kBaselineY - 8);
        EXPECT_FLOAT_EQ(bottom, kBaselineY + 2);
    }
}

TEST(Ruby, GlyphsStandOverTheirBaseAndPointAtIt)
{
    const std::string text = "ab";
    auto para = synthetic_para(text, {{text.size(), plain_style()}});
    auto ruby = std::make_shared<RubyLayout>();
    ruby->text = "xy";
    ruby->base_cluster = 1;
    ruby->raise = 8;
    // The last two numbers are a glyph's shift from the base's left edge and its extra lift on top
    // of raise. The second glyph thus stands 3 to the right and 8 + 0.5 = 8.5 above the baseline.
    ruby->glyphs = {{0, 'x', -1, 0}, {0, 'y', 3, 0.5F}};
    // Byte ranges within the ruby's own text, one for each glyph; they come back as the run's
    // clusters, while the run's source points into the paragraph.
    ruby->glyph_sources = {{0, 1}, {1, 2}};
    para->ruby.push_back(ruby);
    const doc::Document doc = document_with(doc::paragraph_from_text(text, {}));
    const DrawList out = paint(doc, *para);
    const auto runs = items_of<Glyphs>(out);
    const Glyphs* over = nullptr;
    for (const auto* run : runs) {
        if (run->text == "xy")
            over = run;
    }
    ASSERT_TRUE(over);
    ASSERT_EQ(over->glyphs.size(), 2U);
    EXPECT_FLOAT_EQ(over->glyphs[0].x, kOrigin.x + fixture::kAdvance - 1);
    EXPECT_FLOAT_EQ(over->glyphs[0].y, kBaselineY - 8);
    EXPECT_FLOAT_EQ(over->glyphs[1].x, kOrigin.x + fixture::kAdvance + 3);
    EXPECT_FLOAT_EQ(over->glyphs[1].y, kBaselineY - 8.5F);
    EXPECT_EQ(over->clusters[1].start, 1U);
    EXPECT_EQ(over->clusters[1].end, 2U);
    // Both glyphs stand for the base's text.
    ASSERT_TRUE(over->source);
    for (const auto& source : over->source->glyphs) {
        EXPECT_EQ(source.start, 1U);
        EXPECT_EQ(source.end, 2U);
    }
    // A ruby over a base on another line draws nothing here.
    ruby->base_cluster = 5;
    // para shares the ruby, so the change to base_cluster takes effect without rebuilding the
    // layout. "ab" has just clusters 0 and 1, so cluster 5 cannot be on this line.
    const DrawList elsewhere = paint(doc, *para);
    for (const auto* run : items_of<Glyphs>(elsewhere))
        EXPECT_NE(run->text, "xy");
}

}
}
