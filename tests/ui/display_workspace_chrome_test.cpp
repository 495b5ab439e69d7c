// The workspace layout's own chrome on a virtual display: the options bar and the tool rail stand
// where the classic layout has its ribbon, the page beside and under them; the rail's buttons widen
// it, search and choose the category whose tools it lists, a narrow window turns it into a bar
// along the bottom, and the bar's chips, "More tools" and end buttons act on the selection and on
// where the bar and the properties pane stand. Mirrored in Arabic.

#include "chrome_window_fixtures.h"

#include "doc/block.h"
#include "ui/chrome/regions.h"
#include "ui/chrome/title_bar.h"
#include "ui/chrome/workspace_regions.h"
#include "ui/frame/app_state.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/state/interface_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace {

using WorkspaceChromeInWindow = ChromeWindow;

const Rect& page_area(const AppState& state) { return state.chrome.region_rects[static_cast<std::size_t>(ChromeRegion::Document)]; }

std::size_t tables_in_body(const AppState& state)
{
    std::size_t n = 0;
    for (const auto& block : state.session.document.body)
        n += block->is_table() ? 1 : 0;
    return n;
}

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
        EXPECT_FALSE(app->state.canvas.has_focus);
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
    EXPECT_TRUE(app->state.canvas.has_focus);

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
