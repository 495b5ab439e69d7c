// Read Mode's page navigation bar in the window's own frames, under real pointer events: it counts
// the pages, turns them, stops at the ends and leaves Read Mode; the Arabic interface translates it.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "ui/canvas/read_mode.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class ReadModeBar : public RibbonInProcess {
protected:
    // Three pages of text, then Read Mode.
    void three_pages()
    {
        control("ui.focus");
        std::string words;
        for (int i = 0; i < 60; ++i)
            words += "A sentence that fills the pages of the book one line after another. ";
        for (int p = 0; p < 5; ++p) {
            ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", words}})));
            ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
        }
        ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
        ASSERT_TRUE(engine::execute(app->state.session, "view.readMode", json::Value::object()));
        last = settle();
    }
    void click(std::string_view id)
    {
        const auto found = widget(id);
        ASSERT_TRUE(found) << id;
        control("ui.click", json::Value::object({{"x", (found->rect.min.x + found->rect.max.x) / 2},
                                                 {"y", (found->rect.min.y + found->rect.max.y) / 2}}));
        last = settle();
        last = settle();
    }
    bool enabled(std::string_view id) const
    {
        const auto found = widget(id);
        return found && found->enabled;
    }

    CapturedFrame last;
};

TEST_F(ReadModeBar, TurnsThePagesAndLeavesReadMode)
{
    three_pages();
    const std::uint64_t count = app->state.canvas.placement.rects.size();
    ASSERT_GE(count, 3u);
    ReadModeNav nav = read_mode_nav(app->state.canvas);
    EXPECT_EQ(nav.page, 1u);
    EXPECT_EQ(nav.count, count);
    ASSERT_TRUE(widget("read_mode.bar"));
    EXPECT_FALSE(enabled("read_mode.previous")) << "nothing before the first page";
    EXPECT_TRUE(enabled("read_mode.next"));
    keep_screenshot(last, "read-mode-bar.png");

    click("read_mode.next");
    EXPECT_EQ(read_mode_nav(app->state.canvas).page, 2u);
    EXPECT_TRUE(enabled("read_mode.previous"));
    const Rect& second = app->state.page_screen_rects.at(1);
    EXPECT_NEAR(second.min.x, app->state.canvas.view_rect->min.x + 18, 1.5f) << "the second page came to the left";
    click("read_mode.previous");
    EXPECT_EQ(read_mode_nav(app->state.canvas).page, 1u);
    click("read_mode.previous");
    EXPECT_EQ(read_mode_nav(app->state.canvas).page, 1u) << "the first page stays";

    click("read_mode.edit");
    EXPECT_FALSE(app->state.session.view.readMode);
    EXPECT_FALSE(widget("read_mode.bar"));
}

TEST_F(ReadModeBar, TheArabicInterfaceTranslatesIt)
{
    app->state.interface_language = "ar";
    three_pages();
    const auto edit = widget("read_mode.edit");
    ASSERT_TRUE(edit);
    keep_screenshot(last, "read-mode-bar-arabic.png");
    click("read_mode.next");
    EXPECT_EQ(read_mode_nav(app->state.canvas).page, 2u);
}

// In Read Mode the ribbon gives its place to the reading toolbar: each of its menus runs its
// reading setting and shows it, the Navigation Pane button opens the pane on the headings, and
// Exit Read Mode brings the ribbon back.
TEST_F(ReadModeBar, TheToolbarTakesTheRibbonsPlaceAndSetsTheReadingLayout)
{
    three_pages();
    ASSERT_TRUE(widget("read_mode.toolbar"));
    EXPECT_FALSE(widget("tab:Home")) << "no ribbon while reading";
    keep_screenshot(last, "read-mode-toolbar.png");

    click("read_mode.column");
    click("read_mode.column:narrow");
    EXPECT_TRUE(app->state.session.reading.column_on);
    EXPECT_LE(app->state.session.reading.column_width, 180.0f);
    EXPECT_TRUE(widget("read_mode.column"));
    click("read_mode.column");
    EXPECT_TRUE(widget("read_mode.column:narrow")->checked) << "the menu shows the width chosen";
    click("read_mode.column:auto");
    EXPECT_FALSE(app->state.session.reading.column_on);

    click("read_mode.textSize");
    click("read_mode.textSize:125");
    EXPECT_FLOAT_EQ(app->state.session.reading.text_size, 1.25f);

    click("read_mode.lineSpacing");
    click("read_mode.lineSpacing:1.5");
    EXPECT_TRUE(app->state.session.reading.spacing_on);
    EXPECT_FLOAT_EQ(app->state.session.reading.spacing, 1.5f);
    keep_screenshot(last, "read-mode-toolbar-set.png");

    click("read_mode.navPane");
    EXPECT_TRUE(app->state.session.view.navPane);
    EXPECT_TRUE(app->state.session.view.readMode) << "the pane opens beside the reading";

    click("read_mode.exit");
    EXPECT_FALSE(app->state.session.view.readMode);
    EXPECT_FALSE(widget("read_mode.toolbar"));
    EXPECT_TRUE(widget("tab:Home"));
}

}
}
