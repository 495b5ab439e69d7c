// Ink on the pages in the window's own frames, under real pointer events: the pen's drag shows
// while it is drawn and becomes a stroke of the document when released, the lasso's loop around
// it chooses it and Delete removes it.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "engine/cmd/objects/ink_strokes.h"
#include "engine/executor.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/drawn_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Drives the window with pointer and key events and checks what the ink tools leave in the canvas
// and in the document. Commands run straight on the app's session, while presses, moves and
// releases go through the control channel at points taken from the page's place on the screen. A
// stroke in progress lives in the canvas state and reaches the session's strokes on release, so
// the tests look in both places. Each test inserts text and settles before it asks for a point,
// because the page's rectangle is read from the app state.
class InkWindow : public RibbonInProcess {
protected:
    engine::Session& session() { return app->state.session; }
    // A refused command fails the test but lets it go on, with the command's name in the failure.
    void run(std::string_view command, json::Value params = json::Value::object())
    {
        EXPECT_TRUE(engine::execute(session(), command, std::move(params))) << command;
    }
    void pointer(std::string_view method, Point2 at)
    {
        control(method, json::Value::object({{"x", at.x}, {"y", at.y}}));
    }
    // Fractions count from the page's top left corner: 0.3 across a page 800 wide that starts at x
    // 100 gives x 340. The first page must already have its rectangle.
    Point2 on_page(float fx, float fy) const
    {
        const Rect& page = app->state.page_screen_rects.at(0);
        return {page.min.x + page.width() * fx, page.min.y + page.height() * fy};
    }
};

TEST_F(InkWindow, APenDragBecomesAStrokeAndTheLassoDeletesIt)
{
    control("ui.focus");
    run("text.insert", json::Value::object({{"text", "A page to draw on"}}));
    (void)settle();
    run("draw.pen");
    const Point2 from = on_page(0.3f, 0.3f);
    pointer("ui.press", from);
    // The pointer goes right in steps of 20 and swings 12 to either side: i = 1 is (+20, +12) from
    // the start, i = 2 is (+40, -12), and i = 8 ends at +160.
    for (int i = 1; i <= 8; ++i)
        pointer("ui.move", {from.x + 20.0f * i, from.y + (i % 2 ? 12.0f : -12.0f)});
    CapturedFrame frame = settle();
    keep_screenshot(frame, "ink-pen-drawing.png");
    ASSERT_TRUE(app->state.canvas->ink.live) << "the stroke shows while it is drawn";
    // The button is still down here, so the document must not hold the stroke yet.
    EXPECT_TRUE(engine::ink_strokes_in_drawing_order(session()).empty());
    pointer("ui.release", {from.x + 160, from.y});
    frame = settle();
    frame = settle();
    keep_screenshot(frame, "ink-pen-stroke.png");
    EXPECT_FALSE(app->state.canvas->ink.live);
    ASSERT_EQ(engine::ink_strokes_in_drawing_order(session()).size(), 1u) << "one stroke in the document";

    // A loop around it chooses it; Delete takes it away again.
    run("draw.lasso");
    // The stroke spans 160 across and 12 to either side of from.y, so this box clears it by 30 at
    // the left, 40 at the right and 28 above and below.
    const Point2 a{from.x - 30, from.y - 40}, b{from.x + 200, from.y + 40};
    pointer("ui.press", a);
    for (const Point2 p : {Point2{b.x, a.y}, b, Point2{a.x, b.y}, a})
        pointer("ui.move", p);
    pointer("ui.release", a);
    frame = settle();
    frame = settle();
    keep_screenshot(frame, "ink-lasso.png");
    ASSERT_TRUE(engine::lasso_live(session())) << "the loop chose the stroke";
    control("ui.key", json::Value::object({{"key", "Delete"}}));
    frame = settle();
    EXPECT_TRUE(engine::ink_strokes_in_drawing_order(session()).empty());
}

// Ink Replay draws the strokes again in the order they were drawn, with its bar at the foot of the
// canvas; its close button and Escape end it.
TEST_F(InkWindow, InkReplayPlaysTheStrokesBackWithItsBar)
{
    control("ui.focus");
    run("text.insert", json::Value::object({{"text", "Ink to play back"}}));
    (void)settle();
    run("draw.pen");
    for (const float y : {0.3f, 0.4f}) {
        const Point2 from = on_page(0.25f, y);
        pointer("ui.press", from);
        for (int i = 1; i <= 6; ++i)
            pointer("ui.move", {from.x + 40.0f * i, from.y + (i % 2 ? 10.0f : -10.0f)});
        pointer("ui.release", {from.x + 240, from.y});
        (void)settle();
    }
    ASSERT_EQ(engine::ink_strokes_in_drawing_order(session()).size(), 2u);
    run("draw.select");
    run("draw.replay", json::Value::object({{"value", true}}));
    CapturedFrame frame = settle();
    keep_screenshot(frame, "ink-replay-start.png");
    ASSERT_TRUE(app->state.canvas->ink_replay);
    ASSERT_TRUE(widget("ink_replay.bar")) << "the bar shows while the replay runs";
    const Rect bar = widget("ink_replay.bar")->rect;
    const Rect canvas = *app->state.canvas_rect;
    EXPECT_NEAR((bar.min.x + bar.max.x) / 2, (canvas.min.x + canvas.max.x) / 2, 1) << "centred";
    EXPECT_NEAR(bar.max.y, canvas.max.y - 18, 1);
    EXPECT_TRUE(widget("ink_replay.pause")) << "it plays from the start";
    // The replay runs on by itself, frame after frame, to its end.
    frame = settle_until([&] { return app->state.canvas->ink_replay && !app->state.canvas->ink_replay->playing; });
    keep_screenshot(frame, "ink-replay-end.png");
    const std::vector<std::string> texts = last_drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Stroke 2 of 2"), texts.end());
    ASSERT_TRUE(widget("ink_replay.play")) << "at the end it waits to play again";
    frame = click_widget("ink_replay.rewind");
    // A small bound instead of exact zero leaves room for a clock that has moved a little by the
    // time the frame is read.
    EXPECT_LT(app->state.canvas->ink_replay->clock, 0.2f);
    frame = click_widget("ink_replay.close");
    // The replay is held in two places, the session's view flag and the canvas's own state, and
    // ending it must clear both.
    EXPECT_FALSE(session().view.draw.replaying);
    EXPECT_FALSE(app->state.canvas->ink_replay);
    EXPECT_FALSE(widget("ink_replay.bar"));

    // The close button ended the first replay, so a second one is started to try Escape.
    run("draw.replay", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("ink_replay.bar"));
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(session().view.draw.replaying);
    EXPECT_FALSE(widget("ink_replay.bar"));
}

}
}
