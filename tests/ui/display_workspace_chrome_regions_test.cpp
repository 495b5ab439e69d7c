// The workspace chrome in the window: the properties pane's own region, F6 and Tab reaching every
// control, the document tabs in the title strip and focus mode.

#include "display_workspace_chrome_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace workspace_chrome_fixtures;

// The properties pane has a region of its own opposite the rail, the page beside it; where 240
// points of page would not remain it goes among the side panes.
TEST_F(WorkspaceChromeInWindow, ThePropertiesPaneTakesItsOwnRegion)
{
    run("ui.propertiesPane", json::Value::object({{"value", true}}));
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", language}}));
        (void)settle();
        (void)settle();
        const std::optional<Rect> pane = app->state.chrome.properties_region;
        ASSERT_TRUE(pane);
        EXPECT_NEAR(pane->width(), 230, 0.5f);
        const Rect& pages = page_area(app->state);
        const auto toggle = widget("nv_ws_rail_toggle");
        ASSERT_TRUE(toggle);
        if (std::string_view(language) == "ar") {
            EXPECT_NEAR(pane->min.x, 0, 0.5f) << "at the left, the rail at the right";
            EXPECT_GE(pages.min.x, pane->max.x - 0.5f);
            EXPECT_GT(toggle->rect.min.x, pages.max.x - 0.5f);
        } else {
            EXPECT_LE(pages.max.x, pane->min.x + 0.5f);
            EXPECT_LT(toggle->rect.max.x, pages.min.x + 0.5f);
        }
        // Its buttons stand inside it and work.
        bool inside = false;
        for (const WidgetRecord& w : app->state.widgets)
            inside |= w.id.starts_with("props.cmd:") && w.rect.min.x >= pane->min.x && w.rect.max.x <= pane->max.x;
        EXPECT_TRUE(inside);
        keep_screenshot(settle(), std::string("workspace-properties-") + language);
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
    // A narrow window has no region for it: the pane stays open among the side panes.
    control("ui.resize", json::Value::object({{"width", 800}, {"height", 700}}));
    run("ui.interfaceSize", json::Value::object({{"percent", 125}}));
    (void)settle();
    (void)settle();
    EXPECT_FALSE(app->state.chrome.properties_region);
    EXPECT_TRUE(properties_pane_open(app->state));
    bool shown = false;
    for (const WidgetRecord& w : app->state.widgets)
        shown |= w.id.starts_with("props.cmd:");
    EXPECT_TRUE(shown) << "the pane places itself";
}

// F6 reaches every region the workspace shows, in order and round again, and Tab every control
// in each: the status bar, the title strip, the options bar, the document tabs, the rail (down
// its column) and the properties pane; Enter works the one Tab reached.
TEST_F(WorkspaceChromeInWindow, F6AndTabReachEveryControlOfTheChrome)
{
    run("ui.propertiesPane", json::Value::object({{"value", true}}));
    // Two documents besides the start's blank one, which the first replaces, so that the tabs
    // show (one document is the title strip's chip).
    run("file.new");
    run("file.new");
    control("ui.focus");
    type("Words");
    (void)settle();
    ASSERT_TRUE(widget("doc.new"));
    // Every stop of a round of Tab in the region that has the keyboard, in order.
    const auto round = [&] {
        std::vector<std::string> stops;
        for (int i = 0; i < 80; ++i) {
            key("Tab");
            if (!stops.empty() && app->state.chrome.tab_focus == stops.front())
                break;
            stops.push_back(app->state.chrome.tab_focus);
        }
        return stops;
    };
    const auto has = [](const std::vector<std::string>& stops, std::string_view id) {
        return std::ranges::find(stops, id) != stops.end();
    };
    struct Region {
        ChromeRegion region;
        std::vector<std::string_view> reached;
    };
    const Region regions[] = {
        {ChromeRegion::StatusBar, {"status.words"}},
        {ChromeRegion::TitleRow, {"title.appMenu", "title.search"}},
        {ChromeRegion::Ribbon, {"nv_typo_font", "nv_typo_bold", "nv_ws_opt_dock_toggle", "nv_ws_opt_props_toggle"}},
        {ChromeRegion::DocumentTabs, {"doc.new", "doc.options"}},
        {ChromeRegion::Rail, {"nv_ws_rail_toggle", "nv_ws_rail_search", "nv_ws_rail_cat:home", "nv_ws_rail_cat:view"}},
        {ChromeRegion::Properties, {}},
    };
    for (const Region& r : regions) {
        SCOPED_TRACE(std::string(chrome_region_name(r.region)));
        key("F6");
        ASSERT_EQ(app->state.chrome.region, r.region);
        EXPECT_FALSE(app->state.canvas->has_focus);
        const std::vector<std::string> stops = round();
        ASSERT_FALSE(stops.empty());
        for (const std::string_view id : r.reached)
            EXPECT_TRUE(has(stops, id)) << id << " is not reachable by Tab";
        for (const std::string& id : stops) {
            const auto w = widget(id);
            ASSERT_TRUE(w) << id;
            EXPECT_TRUE(w->enabled) << id;
            EXPECT_TRUE(r.region != ChromeRegion::Properties || id.starts_with("props.") || id.starts_with("pane:properties_pane"))
                << id << " is not the pane's";
        }
        if (r.region == ChromeRegion::Rail) {
            // Down the column: the toggle, search, then the categories as they stand.
            EXPECT_EQ(stops.front(), "nv_ws_rail_toggle");
            EXPECT_LT(std::ranges::find(stops, "nv_ws_rail_cat:home"), std::ranges::find(stops, "nv_ws_rail_cat:view"));
        }
    }
    key("F6");
    EXPECT_EQ(app->state.chrome.region, ChromeRegion::Document) << "the round comes back to the page";
    EXPECT_TRUE(app->state.canvas->has_focus);

    // Shift+F6 goes back to the rail; Enter on a category chooses it.
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    (void)settle();
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::Rail);
    for (int i = 0; i < 12 && app->state.chrome.tab_focus != "nv_ws_rail_cat:insert"; ++i)
        key("Tab");
    ASSERT_EQ(app->state.chrome.tab_focus, "nv_ws_rail_cat:insert");
    keep_screenshot(settle(), "workspace-rail-tab-focus");
    key("Enter");
    EXPECT_EQ(app->state.ribbon_tab, "Insert");
    // The document tabs: Enter on "New document" opens a second one.
    const std::size_t parked = app->state.workspace.background_tabs.size();
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    (void)settle();
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::DocumentTabs);
    for (int i = 0; i < 12 && app->state.chrome.tab_focus != "doc.new"; ++i)
        key("Tab");
    ASSERT_EQ(app->state.chrome.tab_focus, "doc.new");
    key("Enter");
    EXPECT_EQ(app->state.workspace.background_tabs.size(), parked + 1) << "a second document opened";
    // With the pane closed its region drops out of the round.
    run("ui.propertiesPane", json::Value::object({{"value", false}}));
    key("Escape");
    (void)settle();
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    (void)settle();
    EXPECT_EQ(app->state.chrome.region, ChromeRegion::Rail);
}

// With several documents the tabs stand in the title strip, inside the search box, and stay a
// keyboard region of their own: F6 reaches them after the options bar, Tab walks every tab there
// and the strip's own round passes over them. In a window too narrow for them they go back to the
// bar under the strip, still a region F6 reaches. Mirrored in Arabic.
TEST_F(WorkspaceChromeInWindow, TheDocumentTabsStandInTheTitleStripAndKeepTheirKeyboardRegion)
{
    // Two documents besides the start's blank one, which the first replaces.
    run("file.new");
    run("file.new");
    const std::vector<std::uint64_t> ids = app->state.workspace.tab_order;
    ASSERT_EQ(ids.size(), 2u);
    const auto round = [&] {
        std::vector<std::string> stops;
        for (int i = 0; i < 80; ++i) {
            key("Tab");
            if (!stops.empty() && app->state.chrome.tab_focus == stops.front())
                break;
            stops.push_back(app->state.chrome.tab_focus);
        }
        return stops;
    };
    const auto has = [](const std::vector<std::string>& stops, std::string_view id) {
        return std::ranges::find(stops, id) != stops.end();
    };
    // From the page, F6 until `region` has the keyboard, checking the regions passed on the way.
    const auto f6_to = [&](ChromeRegion region) {
        control("ui.focus");
        (void)settle();
        const ChromeRegion order[] = {ChromeRegion::StatusBar, ChromeRegion::TitleRow, ChromeRegion::Ribbon,
                                      ChromeRegion::DocumentTabs};
        for (const ChromeRegion expected : order) {
            key("F6");
            EXPECT_EQ(app->state.chrome.region, expected);
            if (expected == region)
                break;
        }
    };
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool rtl = std::string_view(language) == "ar";
        run("ui.language", json::Value::object({{"value", language}}));
        (void)settle();
        (void)settle();
        const Rect tabs = app->state.chrome.title_strip.tabs;
        ASSERT_GT(tabs.width(), 0) << "the tabs are in the strip";
        EXPECT_EQ(app->state.chrome.region_rects[static_cast<std::size_t>(ChromeRegion::DocumentTabs)], tabs);
        const auto search = widget("title.search");
        const auto file = widget("title.file");
        ASSERT_TRUE(search && file);
        for (const std::uint64_t id : ids) {
            const auto tab = widget("doc:" + std::to_string(id));
            ASSERT_TRUE(tab) << id;
            EXPECT_LE(tab->rect.max.y, kTitleStripHeight) << "in the strip, not in a bar under it";
            // From the far edge: the search box, then the documents; the File button at the start.
            if (rtl) {
                EXPECT_GE(tab->rect.min.x, search->rect.max.x);
                EXPECT_LE(tab->rect.max.x, file->rect.min.x);
            } else {
                EXPECT_LE(tab->rect.max.x, search->rect.min.x);
                EXPECT_GE(tab->rect.min.x, file->rect.max.x);
            }
        }
        EXPECT_TRUE(widget("doc.new") && widget("doc.options"));
        EXPECT_FALSE(widget("title")) << "the tabs name the documents in the name's place";
        keep_screenshot(settle(), std::string("title-strip-tabs-") + language);

        f6_to(ChromeRegion::TitleRow);
        const std::vector<std::string> strip = round();
        EXPECT_TRUE(has(strip, "title.search") && has(strip, "title.file"));
        EXPECT_FALSE(std::ranges::any_of(strip, [](const std::string& id) { return id.starts_with("doc"); }))
            << "the tabs are a region of their own";

        f6_to(ChromeRegion::DocumentTabs);
        const std::vector<std::string> stops = round();
        for (const std::string_view id : {"doc.new", "doc.options"})
            EXPECT_TRUE(has(stops, id)) << id;
        for (const std::uint64_t id : ids) {
            EXPECT_TRUE(has(stops, "doc:" + std::to_string(id))) << id;
            EXPECT_TRUE(has(stops, "doc.close:" + std::to_string(id))) << id;
        }
        EXPECT_TRUE(std::ranges::all_of(stops, [](const std::string& id) { return id.starts_with("doc"); }));
        // Enter on the tab in the background brings its document forward.
        const std::uint64_t other = ids.front() == app->state.workspace.active_tab ? ids.back() : ids.front();
        for (int i = 0; i < 12 && app->state.chrome.tab_focus != "doc:" + std::to_string(other); ++i)
            key("Tab");
        ASSERT_EQ(app->state.chrome.tab_focus, "doc:" + std::to_string(other));
        keep_screenshot(settle(), std::string("title-strip-tabs-focus-") + language);
        key("Enter");
        (void)settle();
        EXPECT_EQ(app->state.workspace.active_tab, other);
        key("Escape");
    }
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Too narrow for the tabs beside the search box: the bar under the strip has them, and F6
    // still reaches them after the options bar.
    control("ui.resize", json::Value::object({{"width", 760}, {"height", 700}}));
    (void)settle();
    (void)settle();
    EXPECT_EQ(app->state.chrome.title_strip.tabs.width(), 0);
    const auto tab = widget("doc:" + std::to_string(ids.front()));
    ASSERT_TRUE(tab);
    EXPECT_GE(tab->rect.min.y, kTitleStripHeight);
    f6_to(ChromeRegion::DocumentTabs);
    const std::vector<std::string> stops = round();
    for (const std::uint64_t id : ids)
        EXPECT_TRUE(has(stops, "doc:" + std::to_string(id))) << id;
    keep_screenshot(settle(), "title-strip-tabs-narrow");
}

// Focus mode leaves the strip and the page alone in the window, and the bars come back after it.
TEST_F(WorkspaceChromeInWindow, FocusModeLeavesTheStripAndThePage)
{
    const float window_height = static_cast<float>(settle().height);
    run("view.focus");
    (void)settle();
    EXPECT_TRUE(app->state.session.view.focusMode);
    EXPECT_TRUE(widget("title.file")) << "the strip stays";
    EXPECT_FALSE(widget("nv_ws_rail_toggle"));
    EXPECT_FALSE(widget("nv_ws_opt_badge"));
    EXPECT_FALSE(widget("status.words"));
    EXPECT_NEAR(page_area(app->state).min.x, 0, 0.5f);
    EXPECT_NEAR(page_area(app->state).max.y, window_height, 0.5f);
    keep_screenshot(settle(), "workspace-focus");
    run("view.focus");
    (void)settle();
    EXPECT_TRUE(widget("nv_ws_rail_toggle"));
    EXPECT_TRUE(widget("status.words"));
}

}
}
