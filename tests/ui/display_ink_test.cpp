// Ink on the pages in the window's own frames, under real pointer events: the pen's drag shows
// while it is drawn and becomes a stroke of the document when released, the lasso's loop around
// it chooses it and Delete removes it.

#include "display_fixtures.h"

#include "engine/cmd/objects/ink_strokes.h"
#include "engine/executor.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class InkWindow : public RibbonInProcess {
protected:
    engine::Session& session() { return app->state.session; }
    void run(std::string_view command, json::Value params = json::Value::object())
    {
        EXPECT_TRUE(engine::execute(session(), command, std::move(params))) << command;
    }
    void pointer(std::string_view method, Point2 at)
    {
        control(method, json::Value::object({{"x", at.x}, {"y", at.y}}));
    }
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
    for (int i = 1; i <= 8; ++i)
        pointer("ui.move", {from.x + 20.0f * i, from.y + (i % 2 ? 12.0f : -12.0f)});
    CapturedFrame frame = settle();
    keep_screenshot(frame, "ink-pen-drawing.png");
    ASSERT_TRUE(app->state.canvas.ink.live) << "the stroke shows while it is drawn";
    EXPECT_TRUE(engine::ink_strokes_in_drawing_order(session()).empty());
    pointer("ui.release", {from.x + 160, from.y});
    frame = settle();
    frame = settle();
    keep_screenshot(frame, "ink-pen-stroke.png");
    EXPECT_FALSE(app->state.canvas.ink.live);
    ASSERT_EQ(engine::ink_strokes_in_drawing_order(session()).size(), 1u) << "one stroke in the document";

    // A loop around it chooses it; Delete takes it away again.
    run("draw.lasso");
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

}
}
