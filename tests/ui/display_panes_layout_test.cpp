// The side panes' width, which a drag changes and a restart keeps, the panes a restart opens again,
// and the styles pane beside the navigation pane, whose click is "para.style".

#include "display_panes_fixtures.h"

#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/panes/side_panes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace calvera::ui {
namespace {

using panes_fixtures::must;

TEST_F(Panes, ADragOfTheInnerEdgeResizesAndARestartKeepsTheWidth)
{
    run("view.navigationPane");
    (void)settle();
    const auto grip = widget("pane:nav_pane.resize");
    ASSERT_TRUE(grip);
    // The middle of the grip; the drags below reuse its height, since only the horizontal position
    // matters to the width.
    const float x = (grip->rect.min.x + grip->rect.max.x) / 2, y = (grip->rect.min.y + grip->rect.max.y) / 2;
    // The pane stands at the right of the window with its grip on the left edge, so dragging left
    // widens it: 80 units on top of 260 give the expected 340.
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x - 80}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_NEAR(widget("pane:nav_pane")->rect.width(), 340, 2);
    // Dragged past the least width, it stops there.
    const auto moved = widget("pane:nav_pane.resize");
    ASSERT_TRUE(moved);
    // The grip moved with the edge, so its middle is measured again before the next drag.
    const float x2 = (moved->rect.min.x + moved->rect.max.x) / 2;
    // Released 10 units from the window's right edge, the pane would be 10 wide; the least width
    // holds instead.
    control("ui.drag", json::Value::object({{"x", x2}, {"y", y}, {"toX", app->state.window_size.x - 10}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_FLOAT_EQ(widget("pane:nav_pane")->rect.width(), kPaneMinWidth);
    // At the least width the inner edge lies at the window width minus that width, and 3 units
    // further in is still on the grip. The release point is 300 from the right edge; keeping the 3
    // unit grab offset would give 303, which the tolerance of 4 admits.
    control("ui.drag", json::Value::object({{"x", app->state.window_size.x - kPaneMinWidth + 3}, {"y", y},
                                            {"toX", app->state.window_size.x - 300}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    const float width = widget("pane:nav_pane")->rect.width();
    EXPECT_NEAR(width, 300, 4);

    restart();
    // The value is given outright, so the pane ends up open whether or not the restart has opened
    // it already.
    run("view.navigationPane", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    // The width comes back as a whole number, so the measured one is rounded before comparing.
    EXPECT_FLOAT_EQ(widget("pane:nav_pane")->rect.width(), std::round(width)) << "the settings kept the width";
}

TEST_F(Panes, ARestartOpensThePanesThatWereOpen)
{
    run("view.navigationPane", json::Value::object({{"value", true}}));
    run("view.commentsPane", json::Value::object({{"value", true}}));
    (void)settle();
    restart();
    EXPECT_TRUE(app->state.session.view.navPane);
    EXPECT_TRUE(app->state.session.view.commentsPane);
    EXPECT_FALSE(app->state.session.view.stylesPane);
    EXPECT_TRUE(widget("pane:nav_pane") && widget("pane:comments_pane"));
    keep_screenshot(settle(), "panes-after-restart");

    // Closing by the pane's own button must be remembered as well, while the comments pane, left
    // alone, has to survive a second restart.
    click("pane:nav_pane.close");
    restart();
    EXPECT_FALSE(app->state.session.view.navPane) << "closed before the restart, closed after it";
    EXPECT_TRUE(app->state.session.view.commentsPane);
    // A document opened later shows the same panes.
    run("file.new", json::Value::object({{"template", "blank"}}));
    (void)settle();
    EXPECT_TRUE(app->state.session.view.commentsPane);
    EXPECT_FALSE(app->state.session.view.navPane);
}

TEST_F(Panes, BothPanesStandSideBySideTheStylesPaneFurtherIn)
{
    run("view.navigationPane");
    run("view.stylesPane");
    keep_screenshot(settle(), "panes-both");
    const auto nav = widget("pane:nav_pane");
    const auto styles = widget("pane:styles_pane");
    ASSERT_TRUE(nav && styles);
    // The navigation pane keeps the outer place; the right edge of the styles pane meets its left
    // edge exactly.
    EXPECT_FLOAT_EQ(styles->rect.max.x, nav->rect.min.x);
    EXPECT_FLOAT_EQ(styles->rect.width(), 250);
}

TEST_F(Panes, ApplyingAStyleFromThePaneEqualsParaStyle)
{
    write({{"First", ""}, {"Second", ""}});
    // A copy of the session takes the command directly and serves as the model: the click in the
    // pane must leave the same paragraph properties. The caret is in the second paragraph after
    // writing, hence index 1 throughout.
    engine::Session expected = app->state.session;
    // Kept from before the click, to compare with the result of the undo.
    const doc::ParaProps before = app->state.session.document.body[1]->paragraph()->props();
    must(expected, "para.style", json::Value::object({{"style", "Heading2"}}));
    run("view.stylesPane");
    (void)settle();
    keep_screenshot(settle(), "panes-styles");
    EXPECT_TRUE(drew("Styles"));
    EXPECT_TRUE(drew("Current style: Normal"));
    ASSERT_TRUE(widget("styles.entry:Normal"));
    EXPECT_TRUE(widget("styles.entry:Normal")->checked);
    ASSERT_TRUE(widget("styles.entry:Heading2")) << "the built-in heading style is listed";
    click("styles.entry:Heading2");
    EXPECT_EQ(app->state.session.document.body[1]->paragraph()->props(), expected.document.body[1]->paragraph()->props());
    EXPECT_EQ(run("document.text").get("text")->str(), "First\nSecond");
    (void)settle();
    EXPECT_TRUE(drew("Current style: Heading 2"));
    ASSERT_TRUE(widget("styles.entry:Heading2"));
    EXPECT_TRUE(widget("styles.entry:Heading2")->checked);
    run("edit.undo");
    EXPECT_EQ(app->state.session.document.body[1]->paragraph()->props(), before) << "one undo step takes it back";
    click("pane:styles_pane.close");
    EXPECT_FALSE(app->state.session.view.stylesPane);
}

TEST_F(Panes, TheStylesPaneButtonsRunTheirCommands)
{
    write({{"Some text", "Heading1"}});
    run("view.stylesPane");
    (void)settle();
    for (std::string_view text : {"Update to Match", "Clear", "Manage Styles…", "Style Inspector"})
        EXPECT_TRUE(drew(text)) << text;
    ASSERT_TRUE(widget("styles.inspector"));
    EXPECT_FALSE(widget("styles.inspector")->checked);
    click("styles.inspector");
    EXPECT_TRUE(app->state.session.view.styleInspector);
    ASSERT_TRUE(widget("styles.inspector"));
    EXPECT_TRUE(widget("styles.inspector")->checked) << "shown selected while the inspector is on";
    keep_screenshot(settle(), "panes-styles-buttons");
    // The selection is made before the session is copied, so the direct command and the ribbon's
    // button clear the same range.
    run("select.all");
    engine::Session expected = app->state.session;
    must(expected, "format.clear");
    // The ribbon's button, in the layout that has the ribbon.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    click("format.clear");
    EXPECT_EQ(app->state.session.document.body[0]->paragraph()->props(), expected.document.body[0]->paragraph()->props());
    // Equal properties alone would also pass if neither side had cleared anything, so the heading
    // style must be seen to be gone.
    EXPECT_NE(app->state.session.document.body[0]->paragraph()->props().style.view(), "Heading1");
}

}
}
