// The status bar's items that come and go: the selection's words beside the body's, tracked changes
// and overtype (whose item switches it off again), and at the window's least width every item shown
// still clear of the view buttons, dropped from the end when there is no room.

#include "chrome_window_fixtures.h"
#include "ui/canvas/canvas.h"

#include "ui/chrome/regions.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <array>

namespace calvera::ui {
namespace {

using StatusItems = ChromeWindow;

TEST_F(StatusItems, ASelectionCountsItsWordsBesideTheBodys)
{
    run("text.insert", json::Value::object({{"text", "one two three four five six"}}));
    (void)settle();
    EXPECT_TRUE(drew("6 words"));
    run("select.text", json::Value::object({{"text", "two three"}}));
    (void)settle();
    EXPECT_TRUE(drew("2 of 6 words"));
    keep_screenshot(settle(), "status-selected-words");
    run("select.collapse");
    (void)settle();
    EXPECT_TRUE(drew("6 words"));
}

TEST_F(StatusItems, TrackChangesAndOvertypeShowWhileOn)
{
    EXPECT_FALSE(widget("status.trackChanges"));
    EXPECT_FALSE(widget("status.overtype"));
    run("review.trackChanges", json::Value::object({{"value", true}}));
    run("text.overtype", json::Value::object({{"value", true}}));
    (void)settle();
    EXPECT_TRUE(drew("Track Changes: On"));
    EXPECT_TRUE(drew("Overtype"));
    keep_screenshot(settle(), "status-track-overtype");
    click("status.overtype");
    EXPECT_FALSE(app->state.session.options.overtype);
    EXPECT_FALSE(widget("status.overtype"));
}

TEST_F(StatusItems, InAHeaderTheBarSaysSo)
{
    EXPECT_FALSE(widget("status.story"));
    run("insert.header");
    (void)settle();
    ASSERT_TRUE(app->state.session.selection.focus.story.is_part()) << "the caret did not go into the header";
    EXPECT_TRUE(drew("Editing header/footer"));
    keep_screenshot(settle(), "status-header");
}

// The language item opens its menu above it: the submenus show the document's setting, detection
// turns off and on from the menu, which closes as it does, and "More..." leads to the Language tab.
TEST_F(StatusItems, TheLanguageItemsMenuSetsDetectionAndLeadsToTheLanguageTab)
{
    const auto detecting = [&] {
        const json::Value state = run("language.state");
        const json::Value* detect = state.get("detect");
        return detect && detect->is_bool() && detect->boolean();
    };
    ASSERT_TRUE(detecting());
    click("status.language");
    const auto item = widget("status.language"), scope = widget("status.language:scope");
    ASSERT_TRUE(item && scope);
    EXPECT_LE(scope->rect.max.y, item->rect.min.y) << "the menu opens above the bar";
    for (const char* row : {"status.language:language", "status.language:variety", "status.language:mode",
                            "status.language:detect", "status.language:more"})
        EXPECT_TRUE(widget(row)) << row;
    EXPECT_TRUE(drew("Turn off detection"));
    EXPECT_FALSE(drew("Detect automatically")) << "the popup starts with the scope";
    // The scope submenu shows its three rows, the document's own checked.
    control("ui.move", json::Value::object({{"x", (scope->rect.min.x + scope->rect.max.x) / 2},
                                            {"y", (scope->rect.min.y + scope->rect.max.y) / 2}}));
    (void)settle();
    const auto document_scope = widget("menu:language.scope:Document");
    ASSERT_TRUE(document_scope);
    EXPECT_TRUE(document_scope->checked);
    keep_screenshot(settle(), "status-language-menu");

    click("status.language:detect");
    EXPECT_FALSE(detecting());
    EXPECT_FALSE(widget("status.language:detect")) << "the menu closes";
    click("status.language");
    EXPECT_TRUE(drew("Turn on detection"));
    click("status.language:detect");
    EXPECT_TRUE(detecting());

    click("status.language");
    click("status.language:more");
    EXPECT_EQ(app->state.ribbon_tab, "Language");
    EXPECT_FALSE(widget("status.language:more"));
}

TEST_F(StatusItems, AtTheLeastWidthTheItemsStayClearOfTheViewButtons)
{
    run("text.insert", json::Value::object({{"text", "one two three four five six"}}));
    run("select.text", json::Value::object({{"text", "two three"}}));
    run("review.trackChanges", json::Value::object({{"value", true}}));
    run("text.overtype", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("status.trackChanges") && widget("status.overtype"));
    control("ui.resize", json::Value::object({{"width", 520}, {"height", 600}}));
    for (int i = 0; i < 10 && app->state.window_size.x > 800; ++i)
        (void)settle();
    keep_screenshot(settle(), "status-narrow");
    EXPECT_TRUE(widget("status.page")) << "the page item stays longest";
    // What is left never runs into the view buttons, and an item shows only with all before it.
    const auto read = widget("view.readMode");
    ASSERT_TRUE(read);
    bool gone = false;
    for (std::string_view id : {"status.page", "status.words", "status.language", "status.proofing",
                                "status.trackChanges", "status.overtype"}) {
        SCOPED_TRACE(std::string(id));
        const auto item = widget(id);
        if (!item) {
            gone = true;
            continue;
        }
        EXPECT_FALSE(gone) << "shown after an item before it was dropped";
        EXPECT_LT(item->rect.max.x, read->rect.min.x);
    }
}

using WindowRegions = ChromeWindow;

// F6 goes document, status bar, title row, the options bar, the tool rail and round again (one
// document shows no tabs to visit, and the properties pane is closed); Shift+F6 the other way. While a region has the keyboard, typing does not reach the
// page; Escape gives it back.
TEST_F(WindowRegions, F6CyclesTheRegionsAndEscapeReturnsToThePage)
{
    control("ui.focus");
    type("ab");
    ASSERT_EQ(run("document.text").get("text")->str(), "ab");
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::Document);
    const ChromeRegion forward[] = {ChromeRegion::StatusBar, ChromeRegion::TitleRow, ChromeRegion::Ribbon,
                                    ChromeRegion::Rail, ChromeRegion::Document};
    for (ChromeRegion expected : forward) {
        SCOPED_TRACE(std::string(chrome_region_name(expected)));
        key("F6");
        EXPECT_EQ(app->state.chrome.region, expected);
        EXPECT_EQ(app->state.canvas->has_focus, expected == ChromeRegion::Document);
    }
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    control("ui.key", json::Value::object({{"key", "F6"}, {"shift", true}}));
    (void)settle();
    EXPECT_EQ(app->state.chrome.region, ChromeRegion::Ribbon);
    keep_screenshot(settle(), "regions-ribbon");
    type("zz");
    EXPECT_EQ(run("document.text").get("text")->str(), "ab") << "typing reached the page from the ribbon";
    key("Escape");
    EXPECT_EQ(app->state.chrome.region, ChromeRegion::Document);
    type("c");
    EXPECT_EQ(run("document.text").get("text")->str(), "abc");
}

// The order comes round at both ends, and passes over the regions the window does not show.
TEST(ChromeRegions, TheOrderComesRoundOverTheRegionsShown)
{
    EXPECT_EQ(next_chrome_region(ChromeRegion::Properties, false), ChromeRegion::Document);
    EXPECT_EQ(next_chrome_region(ChromeRegion::Document, true), ChromeRegion::Properties);
    EXPECT_EQ(next_chrome_region(ChromeRegion::StatusBar, true), ChromeRegion::Document);
    std::array<Rect, kChromeRegionCount> shown{};
    const Rect some{{0, 0}, {10, 10}};
    shown[static_cast<std::size_t>(ChromeRegion::StatusBar)] = some;
    shown[static_cast<std::size_t>(ChromeRegion::Ribbon)] = some;
    struct Case {
        ChromeRegion from;
        bool backwards;
        ChromeRegion to;
    };
    for (const Case c : {Case{ChromeRegion::Document, false, ChromeRegion::StatusBar},
                         Case{ChromeRegion::StatusBar, false, ChromeRegion::Ribbon},
                         Case{ChromeRegion::Ribbon, false, ChromeRegion::Document},
                         Case{ChromeRegion::Document, true, ChromeRegion::Ribbon},
                         Case{ChromeRegion::Rail, false, ChromeRegion::Document}}) {
        EXPECT_EQ(next_shown_chrome_region(c.from, c.backwards, shown), c.to)
            << chrome_region_name(c.from) << (c.backwards ? " back" : " on");
    }
    // Nothing shown but the page: F6 stays there.
    EXPECT_EQ(next_shown_chrome_region(ChromeRegion::Document, false, std::array<Rect, kChromeRegionCount>{}),
              ChromeRegion::Document);
}

}
}
