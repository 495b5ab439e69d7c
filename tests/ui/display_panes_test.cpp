// The side panes beside the canvas: the navigation pane's strip at the right edge (the left one in
// the Arabic interface) with its header and close button, its headings and their clicks.

#include "display_panes_fixtures.h"
#include "ui/canvas/canvas.h"

#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Follows the pane through its whole use: opened beside the canvas, a heading clicked, text typed
// there, and the pane closed. It relies on write leaving the caret in the last paragraph, which
// decides the heading marked at first.
TEST_F(Panes, TheNavigationPaneDocksRightListsHeadingsAndClosesByItsButton)
{
    write({{"Chapter one", "Heading1"}, {"Body text", ""}, {"Section", "Heading2"}, {"More", ""}});
    // Taken before the pane opens, as it serves twice: the canvas must be narrower than this with
    // the pane open and exactly this wide again once it is closed.
    const float canvas_width_before = app->state.canvas->view_rect ? app->state.canvas->view_rect->width() : 0;
    run("view.navigationPane");
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "panes-navigation");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x) << "docked at the right edge";
    EXPECT_FLOAT_EQ(pane->rect.width(), 260);
    ASSERT_TRUE(app->state.canvas->view_rect);
    // The half pixel allows for rounding where the two rectangles meet.
    EXPECT_LE(app->state.canvas->view_rect->max.x, pane->rect.min.x + 0.5f) << "the canvas stands beside the pane";
    EXPECT_LT(app->state.canvas->view_rect->width(), canvas_width_before);
    EXPECT_TRUE(drew("Navigation"));
    EXPECT_TRUE(drew("Chapter one"));
    EXPECT_TRUE(drew("Section"));
    // The number in the id counts headings, not paragraphs: "Section" is block 2 of the document
    // but nav.heading:1.
    const auto first = widget("nav.heading:0");
    const auto second = widget("nav.heading:1");
    ASSERT_TRUE(first && second);
    // The caret stands in block 3, and the last heading not after it is the one in block 2.
    EXPECT_TRUE(second->checked) << "the caret is in the last paragraph, under the second heading";
    EXPECT_FALSE(first->checked);
    const auto close = widget("pane:nav_pane.close");
    ASSERT_TRUE(close);
    EXPECT_GT(close->rect.min.x, pane->rect.min.x + pane->rect.width() / 2) << "the close button at the far edge";

    // The click puts the caret at offset 0 of the heading's block, so the "X" typed below lands in
    // front of "Chapter one".
    click("nav.heading:0");
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0});
    EXPECT_EQ(app->state.session.selection.focus.off, 0u);
    EXPECT_TRUE(app->state.canvas->has_focus) << "typing goes on at the heading";
    ASSERT_TRUE(widget("nav.heading:0"));
    EXPECT_TRUE(widget("nav.heading:0")->checked);
    type("X");
    EXPECT_EQ(app->state.session.document.body[0]->paragraph()->text(), "XChapter one");

    click("pane:nav_pane.close");
    EXPECT_FALSE(app->state.session.view.navPane);
    EXPECT_FALSE(widget("pane:nav_pane"));
    ASSERT_TRUE(app->state.canvas->view_rect);
    EXPECT_FLOAT_EQ(app->state.canvas->view_rect->width(), canvas_width_before) << "the canvas has its width back";
}

// Needs a document much longer than the window, so that the third heading cannot be in view before
// the click.
TEST_F(Panes, AClickOnAFarHeadingScrollsItIntoTheView)
{
    std::vector<std::pair<std::string, std::string>> lines;
    // Each fortieth line is a heading: i = 0, 40 and 80 give "Part 1", "Part 2" and "Part 3", and
    // the rest are body lines.
    for (int i = 0; i < 120; ++i)
        lines.push_back({i % 40 == 0 ? "Part " + std::to_string(i / 40 + 1) : "Line " + std::to_string(i), i % 40 == 0 ? "Heading1" : ""});
    write(lines);
    // Writing leaves the caret at the end, so it is moved to the top first; otherwise the view
    // could already be near the target and the jump would prove nothing.
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    run("view.navigationPane", json::Value::object({{"value", true}}));
    (void)settle();
    const float scrolled_before = app->state.canvas->scroll_offset.y;
    // The third heading, written at i = 80, hence the block path checked below.
    click("nav.heading:2");
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-jump");
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{80});
    EXPECT_GT(app->state.canvas->scroll_offset.y, scrolled_before + 200) << "the view went down to the heading";
    ASSERT_TRUE(app->state.canvas->caret);
    ASSERT_TRUE(app->state.canvas->view_rect);
    // Together the two bounds keep the caret in the upper half of the view. A scroll that only
    // just brought the line in at the bottom would fail the second.
    EXPECT_GE(app->state.canvas->caret->top.y, app->state.canvas->view_rect->min.y);
    EXPECT_LT(app->state.canvas->caret->top.y, app->state.canvas->view_rect->min.y + app->state.canvas->view_rect->height() / 2)
        << "the heading's line near the top of the view";
}

// With no heading to list, the pane draws a hint instead. The text is matched whole, blank lines
// between its paragraphs included.
TEST_F(Panes, WithoutHeadingsThePaneSaysHowToMakeThem)
{
    write({{"Only body text", ""}});
    run("view.navigationPane");
    keep_screenshot(settle(), "panes-navigation-empty");
    EXPECT_TRUE(drew("Create an interactive outline of your document.\n\nIt's a great way to keep track of where you "
                     "are or quickly move your content around.\n\nTo get started, go to the Home tab and apply Heading "
                     "styles to the headings in your document."));
    EXPECT_FALSE(widget("nav.heading:0"));
}

// The counterpart of the right-docked case: pane, canvas, close button and resize grip all change
// sides. The language is switched before the pane is opened.
TEST_F(Panes, InTheArabicInterfaceThePaneDocksLeftAndMirrors)
{
    write({{"Chapter one", "Heading1"}, {"\u0627\u0644\u0641\u0635\u0644 \u0627\u0644\u0623\u0648\u0644", "Heading2"}});
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("view.navigationPane");
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-arabic");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0) << "docked at the left edge";
    ASSERT_TRUE(app->state.canvas->view_rect);
    EXPECT_GE(app->state.canvas->view_rect->min.x, pane->rect.max.x - 0.5f);
    const auto close = widget("pane:nav_pane.close");
    ASSERT_TRUE(close);
    EXPECT_LT(close->rect.max.x, pane->rect.width() / 2) << "the close button at the left, the far edge here";
    EXPECT_TRUE(drew("\u0627\u0644\u062a\u0646\u0642\u0644")) << "the title in Arabic";
    // The resize grip is the pane's right edge now: dragging it right widens the pane.
    const auto grip = widget("pane:nav_pane.resize");
    ASSERT_TRUE(grip);
    // The drag starts at the grip's centre and keeps its height, so only the sideways movement
    // counts.
    const float x = (grip->rect.min.x + grip->rect.max.x) / 2, y = (grip->rect.min.y + grip->rect.max.y) / 2;
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x + 40}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    // The default 260 plus the 40 dragged gives 300, with 2 pixels of slack.
    EXPECT_NEAR(widget("pane:nav_pane")->rect.width(), 300, 2);
}

}
}
