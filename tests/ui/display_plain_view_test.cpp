// Plain view in the window's own frames, under real pointer events: the document stands as one
// column on a white canvas at the window's width, a click in its text puts the caret there, and
// the narrow line length draws the column narrower.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/story.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "ui/canvas/plain_view.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/drawn_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class PlainViewWindow : public RibbonInProcess {
protected:
    engine::Session& session() { return app->state.session; }
    void run(std::string_view command, json::Value params = json::Value::object())
    {
        EXPECT_TRUE(engine::execute(session(), command, std::move(params))) << command;
    }
};

TEST_F(PlainViewWindow, OneColumnAtTheWindowsWidthThatTakesClicks)
{
    control("ui.focus");
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "A plain view shows the text without its pages, wrapped for the screen. ";
    for (int p = 0; p < 4; ++p) {
        run("text.insert", json::Value::object({{"text", words}}));
        run("text.newParagraph");
    }
    run("view.plainView");
    run("caret.docStart");
    CapturedFrame frame = settle_until([&] { return app->state.canvas->layout->pages.size() == 1; });
    keep_screenshot(frame, "plain-view.png");
    // The status bar has no pages to count in Plain view: the caret's line and column instead.
    const std::vector<std::string> texts = last_drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ln 1, Col 1"), texts.end());
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.starts_with("624 words \xC2\xB7 ") && t.ends_with(" characters");
    }));
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("Page "); }));

    ASSERT_EQ(app->state.page_screen_rects.size(), 1u);
    const Rect column = app->state.page_screen_rects[0];
    const Rect view = *app->state.canvas->view_rect;
    EXPECT_NEAR(column.width(), view.width(), 16) << "the column fills the window";
    EXPECT_NEAR(app->state.canvas->scale, plain_view_scale(session().options.plainZoom), 1e-4f);
    // Beside the text the canvas is white, not the grey backdrop pages lie on.
    expect_near(frame, static_cast<int>(view.min.x + 4), static_cast<int>(view.max.y - 4), {255, 255, 255}, 2);

    // A click on the third line of the second paragraph puts the caret in that paragraph.
    const auto& page = app->state.canvas->layout->pages.at(0);
    const layout::LineRun* second = nullptr;
    for (const layout::PageItem& item : page.body) {
        if (const auto* run = item.get_if<layout::LineRun>(); run && run->path == doc::BlockPath{1})
            second = run;
    }
    ASSERT_TRUE(second && second->para && second->para->lines.size() > 3);
    const float s = app->state.canvas->scale;
    const auto& line = second->para->lines[2];
    const Point2 at{column.min.x + (second->origin.x + 40) * s,
                    column.min.y + (second->origin.y + line.top + line.height / 2) * s};
    control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}}));
    frame = settle();
    EXPECT_EQ(session().selection.focus.path, doc::BlockPath{1});
    EXPECT_GE(session().selection.focus.off, line.start);
    EXPECT_LE(session().selection.focus.off, line.end);

    run("view.plainColumn", json::Value::object({{"value", "narrow"}}));
    frame = settle();
    frame = settle();
    keep_screenshot(frame, "plain-view-narrow.png");
    ASSERT_EQ(app->state.page_screen_rects.size(), 1u);
    const Rect narrow = app->state.page_screen_rects[0];
    EXPECT_LT(narrow.width(), column.width() * 0.8f);
    EXPECT_NEAR((narrow.min.x + narrow.max.x) / 2, (view.min.x + view.max.x) / 2, 2) << "centred";
}

}
}
