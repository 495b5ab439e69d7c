/*
 * Draws a two-line paragraph whose second line holds a tracked change and looks for the vertical
 * bar beside that line. Page overlays also hold other lines, so the tests tell bars apart by their
 * equal start and end x. The first test covers the place and look of the bar and the options that
 * move or remove it. The second empties the tracked text of glyphs, as layout does for a balloon
 * or hidden text, and checks which of the two cases still gets a bar.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(DisplayList, ChangeBarsSitOutsideTheText)
{
    std::vector<doc::Revision> revs(1);
    revs[0].author = "Ann";
    doc::Document doc = document_with(doc::paragraph_from_text("ab cd", {}), revs);
    RunStyle ins = plain_style();
    // This is an index into the revisions, so it needs the entry put in revs above.
    ins.ins = 0;
    // The lines end at bytes 3 and 5, so "ab " is the untracked first line and "cd" the inserted
    // second one.
    auto para = synthetic_para("ab cd", {{3, plain_style()}, {2, ins}}, {{3}, {5, LineEnd::ParagraphEnd}});
    LayoutPage page = letter_page(3);
    page.body.push_back(PageItem(line_run(para, {0}, {72, 200}, 0, 2)));

    DrawList out = page_overlay_items(doc, page, {});
    auto bars = items_of<Line>(out);
    // Level lines, such as an underline that marks the insertion, have different x values and are
    // dropped here.
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Line* l) { return l->x0 != l->x1; }), bars.end());
    ASSERT_EQ(bars.size(), 1u);  // only the second line holds tracked text
    EXPECT_FLOAT_EQ(bars[0]->x0, 72 - 9);
    // The bar spans the second line alone, from one line height below the origin to two.
    EXPECT_FLOAT_EQ(bars[0]->y0, 200 + fixture::kLineHeight);
    EXPECT_FLOAT_EQ(bars[0]->y1, 200 + 2 * fixture::kLineHeight);
    EXPECT_FLOAT_EQ(bars[0]->width, 0.75F);
    EXPECT_EQ(bars[0]->dash, Dash::Solid);
    EXPECT_EQ(bars[0]->color, (doc::Rgb{0x50, 0x50, 0x50}));

    struct Case {
        bool mirror;
        std::uint32_t number;
        ChangeBarPosition position;
        std::optional<float> x;
    };
    // The body runs from x = 72 to 72 + 468 = 540, and the bar sits 9 outside it, at 63 or 549.
    // With mirrored margins, outside means the right of odd page 3 and the left of even page 4.
    const Case cases[] = {
        {true, 3, ChangeBarPosition::Outside, 72 + 468 + 9},
        {true, 4, ChangeBarPosition::Outside, 72 - 9},
        {false, 3, ChangeBarPosition::Right, 72 + 468 + 9},
        {false, 3, ChangeBarPosition::Left, 72 - 9},
        {false, 3, ChangeBarPosition::None, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mirror << " " << c.number << " " << int(c.position));
        // The document and page are shared by all cases, so each case sets both values again.
        doc.settings.make_mut().mirrorMargins = c.mirror;
        page.number = c.number;
        PageDrawOptions options;
        options.markup.changedLines = c.position;
        DrawList drawn = page_overlay_items(doc, page, options);
        std::vector<float> xs;
        for (const Line* l : items_of<Line>(drawn))
            if (l->x0 == l->x1)
                xs.push_back(l->x0);
        if (c.x) {
            ASSERT_EQ(xs.size(), 1u);
            EXPECT_FLOAT_EQ(xs[0], *c.x);
        } else {
            EXPECT_TRUE(xs.empty());
        }
    }
    // With markup off no line of any kind may remain, so the list is checked without filtering.
    PageDrawOptions off;
    off.show_markup = false;
    DrawList plain = page_overlay_items(doc, page, off);
    EXPECT_TRUE(items_of<Line>(plain).empty());
}

// A deletion shown in a balloon leaves the line without its text, but the line still changed.
TEST(DisplayList, ALineWhoseDeletionWentToABalloonKeepsItsChangeBar)
{
    std::vector<doc::Revision> revs(1);
    revs[0].author = "Ann";
    doc::Document doc = document_with(doc::paragraph_from_text("ab cd", {}), revs);
    for (const bool deletion : {true, false}) {
        SCOPED_TRACE(deletion ? "deletion" : "hidden insertion");
        RunStyle tracked = plain_style();
        // Both cases track the same two bytes and lose their glyphs in the same way; they differ
        // in the kind of change and in the hidden flag.
        if (deletion)
            tracked.del = 0;
        else
            tracked.ins = 0, tracked.hidden = true;
        auto para = synthetic_para("ab cd", {{3, plain_style()}, {2, tracked}}, {{3}, {5, LineEnd::ParagraphEnd}});
        // The layout gives hidden text clusters without glyphs.
        for (Cluster& c : para->clusters) {
            // An empty glyph range keeps the cluster and its byte range, so the line still covers
            // the tracked text although it draws nothing for it.
            if (c.start >= 3)
                c.glyph_end = c.glyph_start;
        }
        LayoutPage page = letter_page(3);
        page.body.push_back(PageItem(line_run(para, {0}, {72, 200}, 0, 2)));
        const DrawList drawn = page_overlay_items(doc, page, {});
        auto bars = items_of<Line>(drawn);
        bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Line* l) { return l->x0 != l->x1; }), bars.end());
        if (!deletion) {
            EXPECT_TRUE(bars.empty()) << "hidden text that is not shown as changed marks nothing";
            continue;
        }
        ASSERT_EQ(bars.size(), 1u);
        // The bar stands at the second line, where the deleted text was.
        EXPECT_FLOAT_EQ(bars[0]->y0, 200 + fixture::kLineHeight);
    }
}

}
}
