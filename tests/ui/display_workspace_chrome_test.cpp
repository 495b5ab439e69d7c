// The workspace layout's own chrome on a virtual display: the options bar and the tool rail stand
// where the classic layout has its ribbon, the page beside and under them; the rail's buttons widen
// it, search and choose the category whose tools it lists, a narrow window turns it into a bar along
// the bottom, and the bar's chips, "More tools" and end buttons act on the selection and on where the
// bar and the properties pane stand. Mirrored in Arabic.

#include "display_workspace_chrome_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace workspace_chrome_fixtures;

TEST_F(WorkspaceChromeInWindow, TheBarAndTheRailTakeTheRibbonsPlaceMirroredInArabic)
{
    struct Case {
        const char* language;
        bool rail_at_right;
    };
    for (const Case c : {Case{"en", false}, Case{"ar", true}}) {
        SCOPED_TRACE(c.language);
        run("ui.language", json::Value::object({{"value", c.language}}));
        (void)settle();
        EXPECT_FALSE(widget("tab:Home")) << "no ribbon in the workspace layout";
        const auto badge = widget("nv_ws_opt_badge"), dock = widget("nv_ws_opt_dock_toggle");
        const auto toggle = widget("nv_ws_rail_toggle"), home = widget("nv_ws_rail_cat:home");
        const auto view = widget("nv_ws_rail_cat:view");
        ASSERT_TRUE(badge && dock && toggle && home && view);
        // The bar runs across under the title strip; the rail stands below it at the leading side.
        EXPECT_GE(badge->rect.min.y, kTitleStripHeight);
        EXPECT_LT(badge->rect.max.y, toggle->rect.min.y);
        EXPECT_TRUE(home->checked) << "Home is the current category";
        EXPECT_LT(home->rect.max.y, view->rect.min.y) << "the categories run down the rail";
        const Rect& pages = page_area(app->state);
        EXPECT_GE(pages.min.y, badge->rect.max.y) << "the page starts under the bar";
        if (c.rail_at_right) {
            EXPECT_LE(pages.max.x, toggle->rect.min.x);
            EXPECT_LT(dock->rect.max.x, badge->rect.min.x) << "the bar runs from the right";
        } else {
            EXPECT_GE(pages.min.x, toggle->rect.max.x);
            EXPECT_GT(dock->rect.min.x, badge->rect.max.x);
        }
        EXPECT_NEAR(home->rect.width(), kWorkspaceRailWidth - 12, 0.5f) << "the narrow rail shows icons only";
        EXPECT_FALSE(drew("Tools"));
        keep_screenshot(settle(), std::string("workspace-chrome-") + c.language);
    }
    // The classic layout brings the ribbon back, and the rail and the bar go.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    EXPECT_TRUE(widget("tab:Home"));
    EXPECT_FALSE(widget("nv_ws_rail_toggle"));
    EXPECT_FALSE(widget("nv_ws_opt_badge"));
    run("ui.layout", json::Value::object({{"value", "workspace"}}));
}

TEST_F(WorkspaceChromeInWindow, TheRailWidensChoosesACategoryAndRunsItsTools)
{
    click("nv_ws_rail_toggle");
    EXPECT_TRUE(workspace_prefs(app->state.ui).railExpanded);
    ASSERT_TRUE(widget("nv_ws_rail_cat:insert"));
    EXPECT_NEAR(widget("nv_ws_rail_cat:insert")->rect.width(), kWorkspaceRailExpandedWidth - 12, 0.5f);
    EXPECT_TRUE(drew("Tools"));
    EXPECT_GE(page_area(app->state).min.x, kWorkspaceRailExpandedWidth) << "the page moves aside";

    click("nv_ws_rail_cat:insert");
    EXPECT_EQ(app->state.ribbon_tab, "Insert");
    EXPECT_TRUE(widget("nv_ws_rail_cat:insert")->checked);
    ASSERT_TRUE(widget("nv_ws_rail_sub:insert:insert.table"));
    EXPECT_TRUE(widget("nv_ws_rail_sub:insert:insert.shape"));
    EXPECT_FALSE(widget("nv_ws_rail_sub:home:format.fontDialog")) << "only the current category lists its tools";
    keep_screenshot(settle(), "workspace-rail-insert");
    const std::size_t before = tables_in_body(app->state);
    click("nv_ws_rail_sub:insert:insert.table");
    EXPECT_EQ(tables_in_body(app->state), before + 1) << "Table inserts a 3 × 3 table";

    click("nv_ws_rail_search");
    EXPECT_TRUE(app->state.chrome.search.open);
    key("Escape");

    // The choice stands in the classic ribbon too.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    ASSERT_TRUE(widget("tab:Insert"));
    EXPECT_TRUE(widget("tab:Insert")->checked);
    run("ui.layout", json::Value::object({{"value", "workspace"}}));
    // The widened rail survives a restart.
    restart();
    EXPECT_TRUE(workspace_prefs(app->state.ui).railExpanded);
    ASSERT_TRUE(widget("nv_ws_rail_cat:home"));
    EXPECT_NEAR(widget("nv_ws_rail_cat:home")->rect.width(), kWorkspaceRailExpandedWidth - 12, 0.5f);
}

TEST_F(WorkspaceChromeInWindow, ANarrowWindowShowsTheRailAsABarAlongTheBottom)
{
    // The window cannot be made narrower than 760 pixels; a larger interface size makes it fewer
    // points wide than the 720 the rail needs.
    control("ui.resize", json::Value::object({{"width", 800}, {"height", 700}}));
    run("ui.interfaceSize", json::Value::object({{"percent", 150}}));
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("nv_ws_rail_toggle"));
    const auto toggle = widget("nv_ws_bottom_toggle"), search = widget("nv_ws_bottom_search");
    const auto view = widget("nv_ws_bottom_cat:view");
    ASSERT_TRUE(toggle && search && view);
    const float width = page_area(app->state).width();
    EXPECT_LT(width, kWorkspaceNarrowWidth);
    // Eight equal slots from the left edge, the bar above the status bar and under the page.
    const float slot = (width - 8) / 8.0f;
    EXPECT_NEAR(toggle->rect.min.x, 4, 1);
    EXPECT_NEAR(search->rect.min.x, 4 + slot, 1);
    EXPECT_NEAR(view->rect.max.x, 2 + 8 * slot, 1);
    EXPECT_GE(toggle->rect.min.y, page_area(app->state).max.y);
    EXPECT_NEAR(page_area(app->state).min.x, 0, 0.5f) << "the page has the whole width";
    keep_screenshot(settle(), "workspace-bottom-bar");
    click("nv_ws_bottom_cat:review");
    EXPECT_EQ(app->state.ribbon_tab, "Review");
    EXPECT_TRUE(widget("nv_ws_bottom_cat:review")->checked);
    click("nv_ws_bottom_toggle");
    EXPECT_TRUE(workspace_prefs(app->state.ui).railExpanded) << "the rail is wide the next time the window is";
}

TEST_F(WorkspaceChromeInWindow, TheBarActsOnTheSelectionAndMovesAndShowsThePane)
{
    control("ui.focus");
    type("Plain words");
    run("select.all");
    (void)settle();
    EXPECT_TRUE(drew("Text")) << "the badge names a text selection";
    // A wide bar shows bold in its typography strip rather than as a chip.
    EXPECT_FALSE(widget("nv_ws_opt_cmd:format.bold"));
    click("nv_typo_bold");
    EXPECT_TRUE(widget("nv_typo_bold")->checked);
    ASSERT_TRUE(widget("nv_ws_opt_cmd:format.strikethrough"));
    click("nv_ws_opt_cmd:format.strikethrough");
    EXPECT_TRUE(widget("nv_ws_opt_cmd:format.strikethrough")) << "the chips stay for the next command";
    keep_screenshot(settle(), "workspace-options-text");

    // The commands that do not fit wait behind "More tools", which runs them from its popup.
    ASSERT_TRUE(widget("nv_ws_opt_more"));
    click("nv_ws_opt_more");
    ASSERT_TRUE(widget("nv_ws_opt_more_item:format.clear"));
    click("nv_ws_opt_more_item:format.clear");
    EXPECT_FALSE(widget("nv_typo_bold")->checked) << "Clear Formatting ran on the selection";

    // Docked at the bottom, the bar stands under the page and over the status bar.
    click("nv_ws_opt_dock_toggle");
    EXPECT_EQ(workspace_prefs(app->state.ui).optionsDock, OptionsDock::Bottom);
    ASSERT_TRUE(widget("nv_ws_opt_badge"));
    EXPECT_GE(widget("nv_ws_opt_badge")->rect.min.y, page_area(app->state).max.y);
    EXPECT_TRUE(widget("nv_ws_opt_dock_toggle")->checked);
    keep_screenshot(settle(), "workspace-options-bottom");
    click("nv_ws_opt_dock_toggle");
    EXPECT_EQ(workspace_prefs(app->state.ui).optionsDock, OptionsDock::Top);

    // The far button shows and hides the properties pane beside the page.
    const bool shown = properties_pane_open(app->state);
    const float page_width = page_area(app->state).width();
    click("nv_ws_opt_props_toggle");
    EXPECT_NE(properties_pane_open(app->state), shown);
    EXPECT_NE(page_area(app->state).width(), page_width);
    click("nv_ws_opt_props_toggle");
    EXPECT_EQ(properties_pane_open(app->state), shown);

    // The outline has no tools of the workspace's own: the bar offers the classic ribbon on the
    // selection's tab.
    run("view.outline");
    (void)settle();
    EXPECT_TRUE(drew("Object"));
    ASSERT_TRUE(widget("nv_ws_opt_classic_chip"));
    const std::vector<std::string_view> tabs = contextual_tab_names(app->state.session);
    const std::string expected = tabs.empty() ? std::string("Home") : std::string(tabs.front());
    click("nv_ws_opt_classic_chip");
    EXPECT_EQ(app->state.ribbon_tab, expected);
    EXPECT_TRUE(widget("tab:" + expected)) << "the classic ribbon shows";
    EXPECT_FALSE(widget("nv_ws_opt_badge"));
}

// The typography group: the font family box, the size box, bold, italic, underline and the font
// colour at their widths, the font box at the leading edge; a size typed into its box applies, and
// the fonts applied last are offered first, after a restart too.
TEST_F(WorkspaceChromeInWindow, TheTypographyGroupShowsAndSetsTheSelectionsFont)
{
    control("ui.focus");
    type("Some words");
    run("select.all");
    (void)settle();
    struct Control {
        const char* id;
        float width;
    };
    for (const Control c : {Control{"nv_typo_font", 168}, Control{"nv_typo_size", 52}, Control{"nv_typo_bold", 24},
                            Control{"nv_typo_italic", 24}, Control{"nv_typo_underline", 24}, Control{"nv_typo_colour", 36}}) {
        const auto w = widget(c.id);
        ASSERT_TRUE(w) << c.id;
        EXPECT_NEAR(w->rect.width(), c.width, 0.5f) << c.id;
        EXPECT_LE(w->rect.height(), 24.5f) << c.id;
    }
    EXPECT_LT(widget("nv_typo_font")->rect.max.x, widget("nv_typo_size")->rect.min.x);
    EXPECT_LT(widget("nv_typo_underline")->rect.max.x, widget("nv_typo_colour")->rect.min.x);

    click("nv_typo_size");
    type("13");
    key("Enter");
    const json::Value state = run("format.state");
    ASSERT_TRUE(state.get("size"));
    EXPECT_EQ(state.get("size")->as_f64(), 13.0) << "the typed size applies to the selection";
    // A word is not a size: nothing changes.
    run("select.all");
    click("nv_typo_size");
    type("abc");
    key("Enter");
    EXPECT_EQ(run("format.state").get("size")->as_f64(), 13.0);

    for (const char* font : {"Amiri", "DejaVu Sans", "amiri"})
        run("format.font", json::Value::object({{"name", font}}));
    const std::vector<std::string> expected{"amiri", "DejaVu Sans"};
    EXPECT_EQ(typography_prefs(app->state.ui).recentFonts, expected) << "one entry a font, the last first";
    restart();
    EXPECT_EQ(typography_prefs(app->state.ui).recentFonts, expected);

    // Arabic: the bar runs from the right, the font box first.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    control("ui.focus");
    type("Some words");
    run("select.all");
    (void)settle();
    ASSERT_TRUE(widget("nv_typo_font") && widget("nv_typo_colour"));
    EXPECT_GT(widget("nv_typo_font")->rect.min.x, widget("nv_typo_colour")->rect.max.x);
    keep_screenshot(settle(), "workspace-typography-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

}
}
