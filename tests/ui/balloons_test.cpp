// The balloons' placement apart from the window: when the margin shows, how balloons stack down it,
// the authors' colours and the font size; and what Read Mode's navigation bar shows.

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/canvas/balloons.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/read_mode.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace calvera::ui {
namespace {

TEST(MarkupBalloons, TheMarginShowsOnlyForCommentsInPrintLayoutWithThePaneClosed)
{
    engine::Session session = engine::session_new(doc::new_document());
    EXPECT_EQ(markup_margin_width(session), 0) << "no comments";
    ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "A word"}})));
    ASSERT_TRUE(engine::execute(session, "review.newComment", json::Value::object({{"text", "Why?"}})));
    session.view.commentsPane = false;
    EXPECT_EQ(markup_margin_width(session), 216);

    struct Case {
        const char* what;
        void (*change)(engine::Session&);
    };
    const Case cases[] = {
        {"the comments pane", [](engine::Session& s) { s.view.commentsPane = true; }},
        {"Read Mode", [](engine::Session& s) { s.view.readMode = true; }},
        {"markup hidden", [](engine::Session& s) { s.view.showMarkup = false; }},
        {"several pages", [](engine::Session& s) { s.view.multiPage = true; }},
        {"web layout", [](engine::Session& s) { s.view.mode = engine::ViewMode::Web; }},
        {"inline balloons", [](engine::Session& s) { s.options.markup.balloons = engine::BalloonMode::Inline; }},
        {"comments hidden", [](engine::Session& s) { s.options.markup.comments = false; }},
        {"the selected comment only",
         [](engine::Session& s) { s.options.markup.commentDisplay = engine::CommentDisplay::Selected; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Session copy = session;
        c.change(copy);
        EXPECT_EQ(markup_margin_width(copy), 0);
        EXPECT_EQ(markup_balloons_float(copy), std::string_view(c.what) == "the selected comment only")
            << "only the selected comment floats, and only where a margin could show";
    }
    EXPECT_FALSE(markup_balloons_float(session)) << "with the margin there is nothing to float";
}

TEST(MarkupBalloons, StackDownTheMarginWithoutOverlapping)
{
    struct Case {
        std::vector<float> anchors, heights;
        float page_top;
        std::vector<float> tops;
    };
    const Case cases[] = {
        // Far apart: each 12 above its anchor.
        {{100, 300}, {40, 40}, 0, {88, 288}},
        // On one line: the second 6 below the first.
        {{100, 100}, {40, 30}, 0, {88, 134}},
        // Near the page's top: not above the page.
        {{5}, {20}, 0, {0}},
        // A tall first balloon pushes the rest down.
        {{100, 120, 400}, {200, 20, 20}, 50, {88, 294, 388}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchors.size());
        EXPECT_EQ(stack_balloon_tops(c.anchors, c.heights, c.page_top), c.tops);
    }
}

TEST(MarkupBalloons, AuthorsCycleThroughFiveColoursAndTheFontFollowsTheScale)
{
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t j = i + 1; j < 5; ++j)
            EXPECT_NE(balloon_author_colour(i), balloon_author_colour(j)) << i << " " << j;
        EXPECT_EQ(balloon_author_colour(i), balloon_author_colour(i + 5));
    }
    EXPECT_FLOAT_EQ(balloon_font_size(4.0f / 3.0f), 11);
    EXPECT_FLOAT_EQ(balloon_font_size(0.1f), 8);
    EXPECT_FLOAT_EQ(balloon_font_size(10), 16);
}

TEST(ReadModeNavigation, CountsThePageInViewAndKnowsTheEnds)
{
    CanvasState canvas;
    for (int i = 0; i < 4; ++i)
        canvas.placement.rects.push_back(Rect{{18 + i * 618.0f, 18}, {618 + i * 618.0f, 800}});
    canvas.max_scroll = Point2{3 * 618.0f, 0};
    ReadModeNav nav = read_mode_nav(canvas);
    EXPECT_EQ(nav.page, 1u);
    EXPECT_EQ(nav.count, 4u);
    EXPECT_FALSE(nav.previous);
    EXPECT_TRUE(nav.next);

    canvas.scroll_offset.x = 2 * 618.0f + 100;  // nearer the third page than the fourth
    nav = read_mode_nav(canvas);
    EXPECT_EQ(nav.page, 3u);
    EXPECT_TRUE(nav.previous && nav.next);

    canvas.read_target_page = 3;  // a turn asked for and not yet scrolled to
    EXPECT_EQ(read_mode_nav(canvas).page, 4u);
    canvas.read_target_page = 9;
    EXPECT_EQ(read_mode_nav(canvas).page, 4u) << "never past the last page";

    canvas.read_target_page.reset();
    canvas.scroll_offset.x = canvas.max_scroll.x;
    EXPECT_FALSE(read_mode_nav(canvas).next);
}

}
}
