/*
 * Paints single objects through paint_object_preview and checks that they come out as they would
 * on a page. A turned shape is compared with the page's own drawing of an equal box, and a picture
 * is checked for its media and frame. A group with a canvas tests the scaling of members, the
 * hidden flag and the order of background and content. The expected items are exact, so an extra
 * item fails the test as well.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(ObjectPreview, TheObjectAloneAsThePageDrawsIt)
{
    const doc::Document doc;
    const layout::Rect frame{100, 100, 40, 20};
    doc::InlineObject::Shape shape;
    shape.w = 40;
    shape.h = 20;
    shape.placement.rot = 90;
    shape.fill = doc::Rgb{0x10, 0x20, 0x30};
    ShapeBox box;
    box.rect = frame;
    // The box repeats the shape's size, turn and fill by hand; if they differ, the two drawings
    // cannot match.
    box.transform = {90, false, false};
    box.fill = shape.fill;
    DrawList page;
    convert_page_item(doc, PageItem(box), {}, {}, page, 1);
    PageDrawOptions dimmed;
    dimmed.dim_body = true;
    dimmed.dim_header_footer = true;
    // The page version was drawn without dimming and the preview is asked for with it, so equality
    // also shows that dimming is ignored.
    EXPECT_EQ(paint_object_preview({}, doc, {}, doc::InlineObject{shape}, frame, false, 0, dimmed), page);

    // What the caller already holds stays in front.
    DrawList held;
    held.emplace_back(Rect{});
    EXPECT_EQ(paint_object_preview(std::move(held), doc, {}, doc::InlineObject{shape}, frame, false, 0, {}).size(), 2u);

    doc::InlineObject::Image image;
    image.media = "media/lighthouse.png";
    DrawList picture = paint_object_preview({}, doc, {}, doc::InlineObject{image}, frame, false, 0, {});
    ASSERT_EQ(items_of<Picture>(picture).size(), 1u);
    EXPECT_EQ(items_of<Picture>(picture)[0]->media, "media/lighthouse.png");
    EXPECT_EQ(items_of<Picture>(picture)[0]->frame, frame);

    // Members are scaled from the group's child space into its frame; a hidden member is left out,
    // and a canvas draws its background in its own fill first.
    doc::InlineObject::Shape member;
    member.w = 20;
    member.h = 10;
    member.stroke = doc::Rgb{0, 0, 0};
    doc::InlineObject::Shape hidden = member;
    hidden.placement.hidden = true;
    doc::InlineObject::Group group;
    group.ch_w = 100;
    group.ch_h = 50;
    // The child space is 100 by 50 and the frame 200 by 100, so both axes scale by 2: the member
    // at (10, 10) of 20 by 10 lands at (20, 20) with 40 by 20.
    group.children = {{10, 10, doc::InlineObject{member}}, {50, 0, doc::InlineObject{hidden}}};
    group.canvas = doc::CanvasStyle{doc::Rgb{1, 2, 3}, std::nullopt, 0};
    DrawList drawn = paint_object_preview({}, doc, {}, doc::InlineObject{group}, {0, 0, 200, 100}, false, 0, {});
    // The background comes first so that it lies under the members, which share one clip to the
    // frame.
    ASSERT_EQ(drawn.size(), 2u);
    const Shape* background = drawn[0].get_if<Shape>();
    ASSERT_NE(background, nullptr) << "the canvas in its own fill, not a grey box";
    EXPECT_EQ(background->frame, (layout::Rect{0, 0, 200, 100}));
    EXPECT_EQ(background->fill, (doc::Rgb{1, 2, 3}));
    const Clip* clip = drawn[1].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clip, (layout::Rect{0, 0, 200, 100}));
    // One child remains of two, since the hidden member leaves nothing behind.
    ASSERT_EQ(clip->children.size(), 1u);
    const Shape* inner = clip->children[0].get_if<Shape>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->frame, (layout::Rect{20, 20, 40, 20}));
}

}
}
