/*
 * Tests how inline images and vector drawings become draw items. Frames are computed first, from a
 * cluster's box, its insets and its turn; pictures and drawings are then painted into a given
 * frame, and page items go through the converter into one list. Expected coordinates are worked
 * out by hand from small boxes, so a change to scaling, clamping or nesting shows up as a wrong
 * number.
 */
#include "layout/paint/object_items.h"

#include "display_list_fixtures.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

// Sets only the size, insets and rotation; whatever else the image holds keeps its default, so a
// frame that differs between cases comes from these arguments.
doc::InlineObject image_with(std::array<float, 4> effect, float rot = 0, float w = 100, float h = 50)
{
    doc::InlineObject::Image image;
    image.w = w;
    image.h = h;
    image.placement.effect = effect;
    image.placement.rot = rot;
    return doc::InlineObject(image);
}

TEST(ObjectFrame, InsetsAreTakenOffAndTurnedContentFillsItsRoom)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        // The first inset moves the left edge and the second the top. With four insets of 5, the
        // box at (10, 200 - 50) becomes (15, 155) and shrinks to 100 - 10 by 50 - 10. An inset
        // that is not a number counts as 0, leaving x at 10.
        std::array<float, 4> effect;
        layout::Rect want;
    };
    // A 100 x 50 cluster at x 10 on the baseline 200.
    const Case cases[] = {
        {{5, 5, 5, 5}, {15, 155, 90, 40}},
        {{0, 0, 0, 0}, {10, 150, 100, 50}},
        {{nan, 5, 0, 0}, {10, 155, 100, 45}},
        {{5000, 0, 0, 0}, {1594, 150, 0, 50}},  // an inset is at most 1584, the size never below 0
    };
    for (const Case& c : cases) {
        const doc::InlineObject object = image_with(c.effect);
        EXPECT_EQ(object_frame_rect(&object, 10, 200, 100, 50), c.want) << c.effect[0];
    }
    // Without an object there are no insets to take off, so the frame is the whole cluster box.
    EXPECT_EQ(object_frame_rect(nullptr, 10, 200, 100, 50), (layout::Rect{10, 150, 100, 50}));

    // A 40 x 40 square turned 45 degrees took a line box of its turned bounds; the content is the
    // square at its own size, centred in that box.
    const float turned = 40 * std::sqrt(2.0F);
    // Turned 45 degrees, the 40 square needs about 56.57 each way, which is the cluster size
    // passed below.
    const doc::InlineObject square = image_with({}, 45, 40, 40);
    const layout::Rect r = object_frame_rect(&square, 0, turned, turned, turned);
    EXPECT_NEAR(r.w, 40, 1e-3);
    EXPECT_NEAR(r.h, 40, 1e-3);
    // Comparing centres rather than corners shows that the room left over, about 8.28 on either
    // side, is shared evenly.
    EXPECT_NEAR(r.x + r.w / 2, turned / 2, 1e-3);
    EXPECT_NEAR(r.y + r.h / 2, turned / 2, 1e-3);
}

TEST(Pictures, CarryTheirCropAndTurnWithTheirObject)
{
    doc::InlineObject::Image image;
    image.media = "media/a.jpeg";
    image.crop = {0.1F, 0.2F, 0, 0.3F};
    DrawList plain;
    paint_picture(image, {10, 20, 30, 40}, 0.5F, plain);
    ASSERT_EQ(plain.size(), 1u);
    const Picture* p = plain[0].get_if<Picture>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->media, "media/a.jpeg");
    EXPECT_EQ(p->frame, (layout::Rect{10, 20, 30, 40}));
    EXPECT_EQ(p->extra, image.crop);
    EXPECT_FLOAT_EQ(p->opacity, 0.5F);

    // 450 degrees must reach the Transform as given, not reduced to 90. With a turn or flip the
    // picture is no longer a top-level item but the Transform's child.
    image.placement.rot = 450;
    image.placement.flipH = true;
    DrawList turned;
    paint_picture(image, {10, 20, 30, 40}, 1, turned);
    ASSERT_EQ(turned.size(), 1u);
    const Transform* t = turned[0].get_if<Transform>();
    ASSERT_NE(t, nullptr);
    // The turn is about the middle of the frame: 10 + 30 / 2 and 20 + 40 / 2.
    EXPECT_EQ(t->centre, (layout::Point{25, 40}));
    EXPECT_EQ(t->rotation, (Spin{450, true, false}));
    ASSERT_EQ(t->children.size(), 1u);
    EXPECT_NE(t->children[0].get_if<Picture>(), nullptr);
}

// Builds a 100 x 50 drawing with one path, one ellipse and one picture, in that order. Two tests
// below rely on the three items, and the mapping test also on their order and coordinates.
doc::Graphic sample_graphic()
{
    doc::Graphic g;
    g.w = 100;
    g.h = 50;
    doc::GraphicItem::Path path;
    // A line before any move draws nothing; a move with a point that is not finite opens nothing.
    path.segs = {doc::PathSeg::Line{5, 5},
                 doc::PathSeg::Move{std::numeric_limits<float>::infinity(), 0},
                 doc::PathSeg::Line{6, 6},
                 doc::PathSeg::Move{10, 10},
                 doc::PathSeg::Line{20, 10},
                 doc::PathSeg::Close{},
                 doc::PathSeg::Line{30, 30}};
    path.fill = doc::Rgb{1, 2, 3};
    path.stroke_width = 1;
    g.items.emplace_back(path);
    doc::GraphicItem::Shape shape;
    shape.rect = {50, 0, 50, 25};
    shape.kind = doc::ShapeKind::Ellipse;
    shape.stroke = doc::Rgb{9, 9, 9};
    shape.stroke_width = 2;
    g.items.emplace_back(shape);
    doc::GraphicItem::Image picture;
    picture.rect = {0, 25, 25, 25};
    picture.media = "media/icon.png";
    g.items.emplace_back(picture);
    return g;
}

TEST(Drawings, ItemsAreMappedFromTheDrawingsBoxIntoTheFrame)
{
    // The 100 x 50 drawing goes into a 200 x 150 frame at (100, 200), so x doubles and y triples.
    // The path's move to (10, 10) lands at 100 + 20, 200 + 30. The trailing line to (30, 30) is
    // dropped because the Close ended the figure.
    const doc::Graphic g = sample_graphic();
    const DrawList out = drawing_to_draw_items("Liberation Sans", g, {100, 200, 200, 150}, 0.45F);
    ASSERT_EQ(out.size(), 3u);
    const Path* path = out[0].get_if<Path>();
    ASSERT_NE(path, nullptr);
    const std::vector<doc::PathSeg> want = {doc::PathSeg::Move{120, 230}, doc::PathSeg::Line{140, 230},
                                            doc::PathSeg::Close{}};
    EXPECT_EQ(path->segments, want);
    EXPECT_FLOAT_EQ(path->width, 2.5F);  // scaled by the mean of 2 and 3
    EXPECT_EQ(path->fill, (doc::Rgb{1, 2, 3}));
    EXPECT_FLOAT_EQ(path->opacity, 0.45F);
    const Shape* shape = out[1].get_if<Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->frame, (layout::Rect{200, 200, 100, 75}));
    EXPECT_EQ(shape->kind, std::uint8_t(doc::ShapeKind::Ellipse));
    // The stroke of 2 takes the same mean factor as the path: 2 x 2.5.
    EXPECT_FLOAT_EQ(shape->width, 5);
    const Picture* picture = out[2].get_if<Picture>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->media, "media/icon.png");
    EXPECT_EQ(picture->frame, (layout::Rect{100, 275, 50, 75}));

    // A drawing without a usable size is drawn unscaled from the frame's corner.
    doc::Graphic unsized = g;
    // Only the width is unusable, yet neither axis is scaled: the ellipse keeps its height of 25
    // instead of growing to 75.
    unsized.w = 0;
    const DrawList plain = drawing_to_draw_items("Liberation Sans", unsized, {100, 200, 200, 150}, 1);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[1].get_if<Shape>()->frame, (layout::Rect{150, 200, 50, 25}));
}

TEST(Drawings, TextIsShapedIntoItsBoxAtAClampedSize)
{
    doc::Graphic g;
    g.w = 100;
    g.h = 100;
    doc::GraphicItem::Text text;
    // Under the scale of 2 used first, this box spans y 80 to 120 and the full width of 200, which
    // gives the middle at 100 and the right edge used below.
    text.rect = {0, 40, 100, 20};
    text.text = "Sales";
    text.size = 10;
    text.color = {200, 0, 0};
    text.align = doc::ItemAlign::Center;
    text.font = "Liberation Sans";
    g.items.emplace_back(text);
    doc::GraphicItem::Text empty = text;
    empty.text.clear();
    g.items.emplace_back(empty);

    const DrawList out = drawing_to_draw_items("Liberation Serif", g, {0, 0, 200, 200}, 1);
    ASSERT_EQ(out.size(), 1u);  // an empty text makes no run
    const Glyphs* run = out[0].get_if<Glyphs>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text, "Sales");
    EXPECT_FLOAT_EQ(run->size, 20);
    EXPECT_EQ(run->color, (doc::Rgb{200, 0, 0}));
    // The item's own font takes precedence over the family passed to the call.
    EXPECT_EQ(run->face, fonts::resolve_family("Liberation Sans", false, false).face);
    ASSERT_EQ(run->glyphs.size(), 5u);
    // Centred: as much room is left before the first glyph as after the last one's advance.
    const double k = 20 / run->face->units_per_em;
    const double last_advance = fonts::glyph_advance(*run->face, run->glyphs.back().glyph) * k;
    const double left = run->glyphs.front().x;
    const double right = 200 - (run->glyphs.back().x + last_advance);
    EXPECT_NEAR(left, right, 0.05);
    // The baseline lies below the box's middle, the text's body straddling it.
    EXPECT_GT(run->glyphs[0].y, 100);
    EXPECT_LT(run->glyphs[0].y, 120);

    // Drops the empty text and keeps the first item, whose size can then be changed in place.
    g.items.resize(1);
    // The frame now equals the drawing's box, so the scale is 1 and the drop from 1000 to 400
    // comes from the size limit alone.
    std::get<doc::GraphicItem::Text>(g.items[0].value).size = 1000;
    const DrawList huge = drawing_to_draw_items("Liberation Serif", g, {0, 0, 100, 100}, 1);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_FLOAT_EQ(huge[0].get_if<Glyphs>()->size, 400);
}

TEST(Drawings, PageItemsOfPicturesAndGraphicsAreDrawnNotBoxed)
{
    const doc::Document doc;
    PictureBox picture;
    picture.media = "media/p.png";
    picture.rect = {10, 10, 40, 20};
    picture.crop = {0, 0, 0.5F, 0};
    // A single flip with no rotation is enough to need a Transform around the picture.
    picture.transform = {0, false, true};
    GraphicBox graphic;
    graphic.graphic = sample_graphic();
    graphic.rect = {0, 100, 100, 50};
    DrawList out;
    convert_page_item(doc, PageItem(picture), {}, {}, out, 1);
    // Appends to the same list, so the group must come second and leave the picture's item in
    // place.
    convert_page_item(doc, PageItem(graphic), {}, {}, out, 0.45F);
    ASSERT_EQ(out.size(), 2u);
    const Transform* flipped = out[0].get_if<Transform>();
    ASSERT_NE(flipped, nullptr);
    ASSERT_EQ(flipped->children.size(), 1u);
    const Picture* p = flipped->children[0].get_if<Picture>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->extra, picture.crop);
    const GraphicGroup* group = out[1].get_if<GraphicGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 3u);
    // A Rect here would mean that an item had been replaced by a plain box.
    EXPECT_TRUE(items_of<Rect>(out).empty());
}

}
}
