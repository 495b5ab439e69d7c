/*
 * Checks how the canvas scrolls and zooms, and how it tells the parts of a page apart under the
 * pointer. The scroll tests put a request or flag into state.canvas, run a frame with
 * canvas_update and read the offset, the caret or the flag back; a request takes effect in that
 * frame and is then cleared. The later tests call the geometry functions directly with chosen
 * points, then repeat part of it with real presses and moves. Frame times matter where two presses
 * may form a double press.
 */
#include "ui/canvas/canvas.h"

#include "canvas_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

TEST(CanvasScroll, ZoomKeepsThePointUnderThePointer)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    const Point2 pointer{600, 500};
    // Stores the page and the point in page units under the pointer. Screen coordinates alone
    // would prove nothing, as the pointer itself does not move.
    const auto before = canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale, pointer.x,
                                        pointer.y);
    ASSERT_TRUE(before);
    // The move comes first because the wheel event has no position of its own here: the zoom is
    // centred on the place the pointer was last seen.
    const std::vector<InputEvent> zoom = {PointerMoved{pointer}, wheel_lines(3, true)};
    canvas_update(state, kArea, zoom, 16);
    // Three notches are three zoom steps of e^0.1.
    EXPECT_NEAR(state.session.view.zoom, std::exp(0.3), 1e-3);
    // The same screen point is looked up again with the new rectangles and scale; the page point
    // may differ by at most 1 from rounding and scrolling.
    const auto after = canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale, pointer.x,
                                       pointer.y);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->page, before->page);
    EXPECT_NEAR(after->point.x, before->point.x, 1);
    EXPECT_NEAR(after->point.y, before->point.y, 1);

    // Off the canvas the gesture does nothing.
    const double zoomed = state.session.view.zoom;
    // The pointer is now at a height of 40, above the canvas area, and the zoom must stay exactly
    // equal, not just near.
    const std::vector<InputEvent> elsewhere = {PointerMoved{{600, 40}}, wheel_lines(3, true)};
    canvas_update(state, kArea, elsewhere, 32);
    EXPECT_EQ(state.session.view.zoom, zoomed);
}

TEST(CanvasScroll, RevealAndJumpBringTheCaretIntoView)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_TRUE(engine::execute(state.session, "caret.docEnd", json::Value::object()));
    refresh_canvas_layout(state);

    // The reveal scrolls only as far as needed: the caret ends 60 points above the bottom.
    state.canvas->reveal_caret = true;
    canvas_update(state, kArea, {}, 16);
    ASSERT_TRUE(state.canvas->caret);
    // The caret is at the end of a document longer than the view, so an offset of 0 would mean
    // that the reveal did nothing.
    EXPECT_GT(state.canvas->scroll_offset.y, 0);
    // The lower end of the caret is its top plus its length; that end, not the top, is what keeps
    // the distance from the bottom edge.
    EXPECT_NEAR(state.canvas->caret->top.y + state.canvas->caret->length, kArea.max.y - kRevealRoomY, 1);
    EXPECT_FALSE(state.canvas->reveal_caret);

    // The jump puts the caret's line 40 points below the top.
    ASSERT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
    state.canvas->jump_to_caret = true;
    canvas_update(state, kArea, {}, 32);
    EXPECT_NEAR(state.canvas->caret->top.y, kArea.min.y + kJumpLineRoom, 1);
    EXPECT_FALSE(state.canvas->jump_to_caret);

    // A request is taken once, clamped to the content.
    state.canvas->scroll_request = Point2{-50, 1e9f};
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas->scroll_offset.x, 0);
    EXPECT_EQ(state.canvas->scroll_offset.y, state.canvas->max_scroll.y);
    EXPECT_FALSE(state.canvas->scroll_request);
}

TEST(CanvasScroll, ArabicInterfaceStartsWideContentAtItsRightEndOnce)
{
    AppState state = state_with_paragraphs(2);
    state.interface_language = "ar";
    canvas_update(state, kArea, {}, 0);
    EXPECT_EQ(state.canvas->scroll_offset.x, 0) << "content as wide as the view stays";
    state.session.view.zoom = 3;
    canvas_update(state, kArea, {}, 16);
    // Makes sure there is something to scroll sideways. With max_scroll.x at 0 the next check
    // would pass even if the view had stayed at the left.
    ASSERT_GT(state.canvas->max_scroll.x, 100);
    EXPECT_EQ(state.canvas->scroll_offset.x, state.canvas->max_scroll.x);
    state.canvas->scroll_request = Point2{0, 0};
    canvas_update(state, kArea, {}, 32);
    // The first frame takes the request, the second shows that the start at the right end is not
    // applied again once the user has moved away.
    canvas_update(state, kArea, {}, 48);
    EXPECT_EQ(state.canvas->scroll_offset.x, 0) << "scrolling back is not undone";
}

TEST(CanvasPointer, BetweenPagesAndTheDoublePressThatHidesWhiteSpace)
{
    const std::vector<Rect> rects = {{{100, 0}, {900, 1000}}, {{100, 1018}, {900, 2018}}};
    const std::vector<std::pair<float, float>> whole = {{0, 1000}, {0, 1000}};
    // With white space hidden the first page shows down to 900: the second begins there.
    const std::vector<Rect> stacked = {{{100, 0}, {900, 1000}}, {{100, 900}, {900, 1900}}};
    const std::vector<std::pair<float, float>> cut = {{0, 900}, {100, 1000}};
    // The cases hold references to the vectors above, not copies, so those have to outlive the
    // array.
    struct Case {
        std::string name;
        const std::vector<Rect>& rects;
        const std::vector<std::pair<float, float>>& bands;
        Point2 point;
        bool between;
    };
    const Case cases[] = {
        {"in the gap", rects, whole, {500, 1010}, true},
        {"on the edge", rects, whole, {100, 1000}, true},
        {"on a page", rects, whole, {500, 990}, false},
        {"beside the gap", rects, whole, {950, 1010}, false},
        {"3 above the seam", stacked, cut, {500, 897}, true},
        {"4 below the seam", stacked, cut, {500, 904}, true},
        {"5 below the seam", stacked, cut, {500, 905}, false},
    };
    // With whole pages the gap runs from 1000 to 1018 and its edge counts, but 950 lies right of
    // the paper, which ends at 900. At the seam at 900 a few points either way count too: 904
    // still does, 905 no longer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(between_pages(c.rects, c.bands, c.point), c.between);
    }
    // The same point as in the first case, but a single page has no neighbour and therefore no
    // gap.
    EXPECT_FALSE(between_pages({rects.data(), 1}, whole, {500, 1010}));

    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_GE(state.page_screen_rects.size(), 2u);
    // Scrolls so that the bottom edge of the first page ends up 300 points below the top of the
    // canvas area, which brings the gap into view.
    state.canvas->scroll_request = Point2{0, state.page_screen_rects[0].max.y - kArea.min.y - 300};
    canvas_update(state, kArea, {}, 16);
    // Read after the scroll, since these rectangles are screen positions and change with the
    // offset.
    const Point2 gap{500, state.page_screen_rects[0].max.y + 5};
    ASSERT_LT(gap.y, kArea.max.y);
    // A whole click in one frame: the pointer arrives, the button goes down and comes up at the
    // same point, without modifiers.
    auto click = [&](Point2 at) {
        return std::vector<InputEvent>{PointerMoved{at}, PointerButtonEvent{at, PointerButton::Primary, true, {}},
                                       PointerButtonEvent{at, PointerButton::Primary, false, {}}};
    };
    canvas_update(state, kArea, click(gap), 100);
    EXPECT_FALSE(state.session.view.hideWhiteSpace) << "a single press places the caret";
    // 100 after the first press, at the same point: close enough for a double press.
    canvas_update(state, kArea, click(gap), 200);
    EXPECT_TRUE(state.session.view.hideWhiteSpace);
    // Too late for a double press.
    const Point2 seam{500, state.page_screen_rects[1].min.y};
    canvas_update(state, kArea, click(seam), 1000);
    // 400 after the press before it, so both count as single presses and the setting stays on.
    canvas_update(state, kArea, click(seam), 1400);
    EXPECT_TRUE(state.session.view.hideWhiteSpace);
}

TEST(CanvasPointer, MarginLineAndHeaderBandOfAPage)
{
    PointerRecorder r;
    // Refers into the recorder's canvas; it is used only up to the pointer moves at the end, which
    // run new frames.
    const layout::DocLayout& laid_out = *r.state.canvas->layout;
    const layout::Rect body = r.page().body_rect;
    // Guarantees that 30 points left of the text are still on the paper: with the text beginning
    // beyond 40, the point lies beyond 10.
    ASSERT_GT(body.x, 40);
    const float nan = std::nanf("");
    struct Case {
        std::string name;
        Point2 point;
        std::optional<std::size_t> line;  // the body line whose start the margin gives
    };
    const Case cases[] = {
        {"beside the first line", {body.x - 30, r.line_y(0)}, 0},
        {"beside the third line", {body.x - 1, r.line_y(2)}, 2},
        {"on the text", {body.x + 30, r.line_y(0)}, std::nullopt},
        {"left of the paper", {-1, r.line_y(0)}, std::nullopt},
        {"above the text block", {body.x - 30, body.y - 1}, std::nullopt},
        {"not a number", {body.x - 30, nan}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = selection_bar_line(laid_out, 0, c.point);
        // Has to stop the test on a mismatch, because the comparison below reads c.line whenever
        // got has a value.
        ASSERT_EQ(got.has_value(), c.line.has_value());
        if (got) {
            EXPECT_EQ(engine::pos_value(*got), r.line_start(*c.line));
        }
    }
    // A page index beyond the layout gives no line, even at a height that has one on page 0.
    EXPECT_FALSE(selection_bar_line(laid_out, 9, {body.x - 30, r.line_y(0)}));
    // Anywhere across the page, the nearest line; below the last line, the last.
    EXPECT_EQ(engine::pos_value(*line_start_at(laid_out, 0, r.line_y(1))), r.line_start(1));
    EXPECT_FALSE(line_start_at(laid_out, 0, nan));

    const auto header = header_footer_zone(laid_out, 0, body.y - 0.5f);
    ASSERT_TRUE(header);
    // The band is reported even though no header exists there, with part left empty; the flag
    // alone tells header from footer.
    EXPECT_TRUE(header->header);
    EXPECT_FALSE(header->part) << "the page shows no header";
    const auto footer = header_footer_zone(laid_out, 0, body.y + body.h + 0.5f);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->header);
    EXPECT_FALSE(header_footer_zone(laid_out, 0, body.y)) << "the text block's edge is inside";
    EXPECT_FALSE(header_footer_zone(laid_out, 0, body.y + body.h));
    EXPECT_FALSE(header_footer_zone(laid_out, 0, nan));
    EXPECT_FALSE(header_footer_zone(laid_out, 1, body.y - 10));

    // The arrow over the bar, and while lines are dragged from it even over the text.
    const Point2 margin{body.x - 30, r.line_y(1)}, text{body.x + 60, r.line_y(2)};
    r.move(margin);
    EXPECT_EQ(r.state.canvas->cursor, PointerShape::Arrow);
    r.move(text);
    EXPECT_EQ(r.state.canvas->cursor, PointerShape::Text);
    // The drag starts in the bar, so the point that gave the text cursor a moment ago now keeps
    // the arrow. The release there brings the text cursor back without a further move.
    r.press(margin);
    r.move(text);
    EXPECT_EQ(r.state.canvas->cursor, PointerShape::Arrow);
    r.release(text);
    EXPECT_EQ(r.state.canvas->cursor, PointerShape::Text);
}

}
}
