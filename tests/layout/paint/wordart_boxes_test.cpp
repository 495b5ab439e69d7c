/*
 * Checks the way from a page to bent text. A frame item whose text box has a warp yields a box
 * with its rectangle and preset, and the lines of that object are then painted along the warp:
 * visible outlines first, then the original runs at opacity 0 so that the words can still be
 * extracted. Where there is nothing to bend or the preset is unknown, the lines are painted as
 * ordinary text.
 */
#include "layout/paint/wordart.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace calvera::layout::paint {
namespace {

using fixture::items_of;
using fixture::plain_style;
using fixture::box_lines;
using fixture::frame_item;
using fixture::synthetic_para;
using fixture::wordart_document;

TEST(WordArt, BoxesAreCollectedFromWarpedTextBoxes)
{
    const doc::Document arch = wordart_document("textArchUp");
    const std::optional<WordArtBox> box = wordart_box_of_item(arch, frame_item());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->object_id, 7u);
    EXPECT_EQ(box->preset, "textArchUp");
    EXPECT_EQ(box->rect, (layout::Rect{100, 100, 200, 100}));
    for (const char* plain : {"textPlain", "textNoShape"}) {
        SCOPED_TRACE(plain);
        EXPECT_FALSE(wordart_box_of_item(wordart_document(plain), frame_item()));
    }
    // A text line is not a frame, so it gives no box even in a document that has the warp.
    EXPECT_FALSE(wordart_box_of_item(arch, box_lines()[0]));
}

TEST(WordArt, TheBoxIsBentOnceAndItsWordsStayInvisible)
{
    const doc::Document doc = wordart_document("textArchUp");
    LayoutPage page;
    page.body = box_lines();
    // The body now holds the frame and its two lines, so painting the whole box again for the
    // second line would double the counts below.
    page.body.insert(page.body.begin(), frame_item());
    const DrawList list = page_overlay_items(doc, page, {});

    const auto paths = items_of<TextPath>(list);
    const auto runs = items_of<Glyphs>(list);
    // One outline per painted run, then the runs again at opacity 0: the two line items are
    // drawn together, once.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(list.front().get_if<TextPath>());
    for (const Glyphs* run : runs)
        EXPECT_EQ(run->opacity, 0);
    // Extraction still reads the words.
    EXPECT_EQ(runs[0]->text.substr(0, 2), "AB");
    EXPECT_EQ(runs[1]->text, "CD");
    // The bent outlines stay within the arc of the box's text frame.
    for (const TextPath* path : paths) {
        auto bounds = path_bounds(path->outline);
        ASSERT_TRUE(bounds);
        // The box runs from x 100 to 300 and starts at y 100; insets of 7.2 at the sides and 3.6
        // at the top give these limits, with 0.01 for rounding.
        EXPECT_GE(bounds->x0, 107.2 - 0.01);
        EXPECT_LE(bounds->x1, 292.8 + 0.01);
        EXPECT_GE(bounds->y0, 103.6 - 0.01);
        EXPECT_FALSE(path->outline.elements.empty());
        // Curves must already be flattened into straight pieces, since moving a curve's control
        // points does not bend the curve exactly.
        for (const PathElement& e : path->outline.elements)
            EXPECT_TRUE(e.verb == PathVerb::MoveTo || e.verb == PathVerb::LineTo || e.verb == PathVerb::Close);
    }

    // Without a warp the same page draws its lines plainly.
    const DrawList plain = page_overlay_items(wordart_document("textPlain"), page, {});
    EXPECT_TRUE(items_of<TextPath>(plain).empty());
    ASSERT_EQ(items_of<Glyphs>(plain).size(), 2u);
    EXPECT_EQ(items_of<Glyphs>(plain)[0]->opacity, 1);
}

TEST(WordArt, SpacesAloneAndUnknownWarpsAreDrawnUnbent)
{
    WordArtBox box;
    box.rect = {100, 100, 200, 100};
    box.object_id = 7;
    box.preset = "textArchUp";
    auto spaces = synthetic_para("  ", {{2, plain_style(20)}});
    // A space glyph has no outline, so there is nothing to bend and the run must stay visible at
    // opacity 1.
    for (auto& g : spaces->glyphs)
        g.glyph = fonts::glyph_for_char(*fixture::sans_face(), U' ');
    LineRun run;
    run.para = spaces;
    run.story = doc::StoryRef::part(7);
    run.path = {0};
    run.end_line = 1;
    const PageItem item(run);
    const PageItem* lines[] = {&item};
    const doc::Document doc = wordart_document("textArchUp");
    DrawList out;
    paint_wordart(doc, lines, box, {}, 1, out);
    ASSERT_EQ(items_of<Glyphs>(out).size(), 1u);
    EXPECT_EQ(items_of<Glyphs>(out)[0]->opacity, 1);
    EXPECT_TRUE(items_of<TextPath>(out).empty());

    std::vector<PageItem> text = box_lines();
    const PageItem* text_lines[] = {&text[0]};
    box.preset = "textNoSuchWarp";
    DrawList unknown;
    paint_wordart(doc, text_lines, box, {}, 1, unknown);
    EXPECT_TRUE(items_of<TextPath>(unknown).empty());
    EXPECT_EQ(items_of<Glyphs>(unknown)[0]->opacity, 1);
}

}
}
