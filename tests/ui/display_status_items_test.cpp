// The status bar's items that come and go: the selection's words beside the body's, tracked changes
// and overtype (whose item switches it off again), and at the window's least width every item shown
// still clear of the view buttons, dropped from the end when there is no room.

#include "chrome_window_fixtures.h"

#include "ui/chrome/regions.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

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

// F6 goes document, status bar, title row, ribbon and round again; Shift+F6 the other way. While a
// region has the keyboard, typing does not reach the page; Escape gives it back.
TEST_F(WindowRegions, F6CyclesTheRegionsAndEscapeReturnsToThePage)
{
    control("ui.focus");
    type("ab");
    ASSERT_EQ(run("document.text").get("text")->str(), "ab");
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::Document);
    const ChromeRegion forward[] = {ChromeRegion::StatusBar, ChromeRegion::TitleRow, ChromeRegion::Ribbon,
                                    ChromeRegion::Document};
    for (ChromeRegion expected : forward) {
        SCOPED_TRACE(std::string(chrome_region_name(expected)));
        key("F6");
        EXPECT_EQ(app->state.chrome.region, expected);
        EXPECT_EQ(app->state.canvas.has_focus, expected == ChromeRegion::Document);
    }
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

TEST(ChromeRegions, TheOrderComesRound)
{
    EXPECT_EQ(next_chrome_region(ChromeRegion::Ribbon, false), ChromeRegion::Document);
    EXPECT_EQ(next_chrome_region(ChromeRegion::Document, true), ChromeRegion::Ribbon);
    EXPECT_EQ(next_chrome_region(ChromeRegion::StatusBar, true), ChromeRegion::Document);
}

}
}
