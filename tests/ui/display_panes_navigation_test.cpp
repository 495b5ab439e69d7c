// The navigation pane's search in a real window: typing in its field searches, the Results tab
// lists the matches in their context and a click selects one, "Loose Arabic matching" switches the
// find option, emptying the field empties the results; the search box's finding and the outline
// view; the find command without a text focuses the field with the selection in it; the Arabic
// mirror.

#include "display_panes_navigation_fixture.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/chrome/command_search.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST_F(NavigationSearch, TypingSearchesAndAResultSelectsItsMatch)
{
    // "green" stands once in each paragraph, so the two matches lie in different blocks and the
    // path tells which one was selected.
    run("text.insert", json::Value::object({{"text", "Apples are red. Pears are green."}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "Some apples are green too."}}));
    open_pane();
    EXPECT_TRUE(drew("Search document"));
    type_query("green");
    EXPECT_EQ(app->state.session.find.matches.size(), 2u) << "each change runs the search";
    click("nav.tab.results");
    keep_screenshot(settle(), "panes-navigation-results");
    ASSERT_TRUE(widget("nav.tab.results"));
    EXPECT_TRUE(widget("nav.tab.results")->checked);
    EXPECT_TRUE(drew("2 results"));
    EXPECT_TRUE(drew("Apples are red. Pears are green."));
    ASSERT_TRUE(widget("nav.result:1"));
    click("nav.result:1");
    const engine::Selection& selection = app->state.session.selection;
    EXPECT_EQ(selection.anchor.path, doc::BlockPath{1});
    // "Some apples are " has 16 characters and "green" five, so the match runs from 16 to 21, the
    // end not included.
    EXPECT_EQ(selection.anchor.off, 16u);
    EXPECT_EQ(selection.focus.off, 21u);

    // Emptying the field empties the results.
    click("nav.search");
    // One press for each letter of "green".
    for (int i = 0; i < 5; ++i)
        key("Backspace");
    // The session's matches are checked first and the drawn pane after settling, so both the
    // search and the rows must have been emptied.
    EXPECT_TRUE(app->state.session.find.matches.empty());
    (void)settle();
    EXPECT_TRUE(drew("0 results"));
    EXPECT_FALSE(widget("nav.result:0"));
}

TEST_F(NavigationSearch, LooseArabicMatchingSwitchesTheFindOption)
{
    // The first word is written with hamza on alef, the search without it.
    run("text.insert", json::Value::object({{"text", "\u0623\u062d\u0645\u062f \u0648\u0627\u062d\u0645\u062f"}}));
    open_pane();
    ASSERT_TRUE(widget("nav.loose"));
    EXPECT_TRUE(widget("nav.loose")->checked) << "loose matching is on in a new session";
    type_query("\u0627\u062d\u0645\u062f");
    EXPECT_EQ(app->state.session.find.matches.size(), 2u) << "the hamza form and the leading waw match";
    // The switch alone has to run the search again; nothing is typed in between.
    click("nav.loose");
    EXPECT_FALSE(app->state.session.find.options.looseArabic);
    // This match starts at offset 6, behind the first word, the space and the waw, so the exact
    // search still finds letters inside a word.
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "exact letters: only the plain alef, after its waw";
    keep_screenshot(settle(), "panes-navigation-exact");
    click("nav.loose");
    EXPECT_TRUE(app->state.session.find.options.looseArabic);
    EXPECT_EQ(app->state.session.find.matches.size(), 2u);
}


TEST_F(NavigationSearch, TheSearchBoxFindingShowsTheResultsTabAndTheOutlineViewTheHeadings)
{
    run("text.insert", json::Value::object({{"text", "Heading words"}}));
    run("para.style", json::Value::object({{"style", "Heading1"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "body words"}}));
    // Called without open_pane before it, so the pane being open afterwards is the work of this
    // call.
    find_text_in_document(app->state, "words");
    (void)settle();
    EXPECT_TRUE(app->state.session.view.navPane);
    ASSERT_TRUE(widget("nav.tab.results"));
    EXPECT_TRUE(widget("nav.tab.results")->checked);
    // "words" stands once in each paragraph, so a second row must exist.
    EXPECT_TRUE(widget("nav.result:1"));
    // The Results tab is the current one here, so the outline view has to change the tab of a pane
    // that is already open.
    run("view.outline");
    (void)settle();
    ASSERT_TRUE(widget("nav.tab.headings"));
    EXPECT_TRUE(widget("nav.tab.headings")->checked);
    EXPECT_TRUE(widget("nav.heading:0"));
}

TEST_F(NavigationSearch, FindWithoutATextFocusesTheFieldWithTheSelection)
{
    run("text.insert", json::Value::object({{"text", "needle in a haystack"}}));
    // Offsets 0 to 6 cover "needle".
    run("select.range", json::Value::object({{"anchor", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})},
                                             {"focus", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 6})}}));
    run("edit.find");
    (void)settle();
    ASSERT_TRUE(widget("nav.search"));
    EXPECT_TRUE(widget("nav.search")->checked) << "the field has the keyboard";
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "the selection became the search";
    type("s");  // the whole text was selected: typing replaces it
    // The only "s" of the document is in "haystack". Had the letter been added to the old text,
    // the search would be "needles" and find nothing.
    EXPECT_TRUE(app->state.session.find.matches.size() >= 1u);
    EXPECT_EQ(app->state.session.find.text, "s");
}

TEST_F(NavigationSearch, InTheArabicInterfaceTheSearchMirrors)
{
    run("text.insert", json::Value::object({{"text", "\u0646\u0635 \u0644\u0644\u0628\u062d\u062b"}}));
    // The language changes before the pane opens, so the pane is laid out mirrored from its first
    // frame.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    open_pane();
    type_query("\u0646\u0635");
    click("nav.tab.results");
    keep_screenshot(settle(), "panes-navigation-results-arabic");
    const auto headings = widget("nav.tab.headings"), results = widget("nav.tab.results"), loose = widget("nav.loose");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(headings && results && loose && pane);
    // Comparing one tab's left edge with the other's right edge also rules out an overlap.
    // Headings is the earlier tab in reading order, so it must be the one further right.
    EXPECT_GT(headings->rect.min.x, results->rect.max.x) << "the tabs run from the right";
    EXPECT_GT(loose->rect.max.x, pane->rect.max.x - 20) << "the check box at the right";
    EXPECT_TRUE(widget("nav.result:0"));
}

}
}
