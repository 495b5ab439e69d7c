// The navigation pane's search in a real window: typing in its field searches, the Results tab
// lists the matches in their context and a click selects one, "Loose Arabic matching" switches the
// find option, emptying the field empties the results; the Pages tab goes to a page; the find
// command without a text focuses the field with the selection in it; the Arabic mirror; dragging a
// heading moves its section in one undo step.

#include "chrome_window_fixtures.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

class NavigationSearch : public ChromeWindow {
protected:
    void open_pane()
    {
        run("view.navigationPane", json::Value::object({{"value", true}}));
        (void)settle();
    }

    void type_query(std::string_view text)
    {
        click("nav.search");
        type(text);
    }
};

TEST_F(NavigationSearch, TypingSearchesAndAResultSelectsItsMatch)
{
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
    EXPECT_EQ(selection.anchor.off, 16u);
    EXPECT_EQ(selection.focus.off, 21u);

    // Emptying the field empties the results.
    click("nav.search");
    for (int i = 0; i < 5; ++i)
        key("Backspace");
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
    click("nav.loose");
    EXPECT_FALSE(app->state.session.find.options.looseArabic);
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "exact letters: only the plain alef, after its waw";
    keep_screenshot(settle(), "panes-navigation-exact");
    click("nav.loose");
    EXPECT_TRUE(app->state.session.find.options.looseArabic);
    EXPECT_EQ(app->state.session.find.matches.size(), 2u);
}

TEST_F(NavigationSearch, ThePagesTabGoesToAPage)
{
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            run("insert.pageBreak");
        run("text.insert", json::Value::object({{"text", "Page text " + std::to_string(i + 1)}}));
    }
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    open_pane();
    click("nav.tab.pages");
    keep_screenshot(settle(), "panes-navigation-pages");
    EXPECT_TRUE(drew("Page 1"));
    EXPECT_TRUE(drew("Page 3"));
    ASSERT_TRUE(widget("nav.page:2"));
    click("nav.page:2");
    EXPECT_EQ(run("document.text").get("text")->str().find("Page text 3") != std::string::npos, true);
    const doc::Paragraph* paragraph =
        doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), app->state.session.selection.focus.path);
    ASSERT_TRUE(paragraph);
    EXPECT_NE(paragraph->text().find("Page text 3"), std::string::npos) << "the caret went to the third page";
}

TEST_F(NavigationSearch, FindWithoutATextFocusesTheFieldWithTheSelection)
{
    run("text.insert", json::Value::object({{"text", "needle in a haystack"}}));
    run("select.range", json::Value::object({{"anchor", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})},
                                             {"focus", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 6})}}));
    run("edit.find");
    (void)settle();
    ASSERT_TRUE(widget("nav.search"));
    EXPECT_TRUE(widget("nav.search")->checked) << "the field has the keyboard";
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "the selection became the search";
    type("s");  // the whole text was selected: typing replaces it
    EXPECT_TRUE(app->state.session.find.matches.size() >= 1u);
    EXPECT_EQ(app->state.session.find.text, "s");
}

TEST_F(NavigationSearch, InTheArabicInterfaceTheSearchMirrors)
{
    run("text.insert", json::Value::object({{"text", "\u0646\u0635 \u0644\u0644\u0628\u062d\u062b"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    open_pane();
    type_query("\u0646\u0635");
    click("nav.tab.results");
    keep_screenshot(settle(), "panes-navigation-results-arabic");
    const auto headings = widget("nav.tab.headings"), results = widget("nav.tab.results"), loose = widget("nav.loose");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(headings && results && loose && pane);
    EXPECT_GT(headings->rect.min.x, results->rect.max.x) << "the tabs run from the right";
    EXPECT_GT(loose->rect.max.x, pane->rect.max.x - 20) << "the check box at the right";
    EXPECT_TRUE(widget("nav.result:0"));
}

TEST(SectionMovePlan, TakesTheShorterSideAndLeavesMovesIntoItself)
{
    // Blocks: 0 H1 A, 1 text, 2 H2 A.1, 3 text, 4 H1 B, 5 text, 6 H1 C, 7 text, 8 text.
    const std::vector<HeadingEntry> headings = {
        {{0}, 0, "A"}, {{2}, 1, "A.1"}, {{4}, 0, "B"}, {{6}, 0, "C"}, {{9, 0, 0, 0}, 0, "In a table"}};
    struct Case {
        const char* name;
        std::size_t from, slot;
        std::optional<SectionMove> expected;
    };
    const Case cases[] = {
        {"A (blocks 0-3) after B: A goes down past B's two blocks", 0, 3, SectionMove{0, 3, true, 2, 2}},
        {"C (6-8, ended by the table) before B: C goes up two blocks", 3, 2, SectionMove{6, 8, false, 2, 4}},
        {"A.1 (2-3) to the end: the six blocks after it go up past it", 1, 5, SectionMove{4, 9, false, 2, 8}},
        {"B (4-5) before A: the four blocks before it go down past it", 2, 0, SectionMove{0, 3, true, 2, 0}},
        {"onto itself", 0, 0, std::nullopt},
        {"just after itself", 0, 2, std::nullopt},
        {"into its own subsection", 0, 1, std::nullopt},
        {"a heading in a table does not drag", 4, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = plan_section_move(headings, c.from, c.slot, 10);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->first, c.expected->first);
        EXPECT_EQ(got->last, c.expected->last);
        EXPECT_EQ(got->down, c.expected->down);
        EXPECT_EQ(got->steps, c.expected->steps);
        EXPECT_EQ(got->heading_after, c.expected->heading_after);
    }
}

TEST_F(NavigationSearch, DraggingAHeadingMovesItsSectionInOneUndoStep)
{
    const char* paragraphs[][2] = {{"Alpha", "Heading1"}, {"alpha text", "Normal"}, {"Alpha detail", "Heading2"},
                                   {"detail text", "Normal"}, {"Beta", "Heading1"},   {"beta text", "Normal"},
                                   {"Gamma", "Heading1"},     {"gamma text", "Normal"}};
    for (std::size_t i = 0; i < std::size(paragraphs); ++i) {
        if (i > 0)
            run("text.newParagraph");
        run("text.insert", json::Value::object({{"text", paragraphs[i][0]}}));
        run("para.style", json::Value::object({{"style", paragraphs[i][1]}}));
    }
    open_pane();
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& block : app->state.session.document.body)
            out.push_back(block->paragraph() ? std::string(block->paragraph()->text()) : "");
        return out;
    };
    const std::vector<std::string> before = texts();
    const std::size_t undo_depth = app->state.session.undo_stack.size();
    const auto gamma = widget("nav.heading:3"), alpha = widget("nav.heading:0");
    ASSERT_TRUE(gamma && alpha);
    // Gamma dragged onto the upper half of Alpha lands first.
    control("ui.drag", json::Value::object({{"x", (gamma->rect.min.x + gamma->rect.max.x) / 2},
                                            {"y", (gamma->rect.min.y + gamma->rect.max.y) / 2},
                                            {"toX", (alpha->rect.min.x + alpha->rect.max.x) / 2},
                                            {"toY", alpha->rect.min.y + 3}}));
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-moved");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Gamma", "gamma text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Beta", "beta text"}));
    EXPECT_TRUE(drew("Gamma"));
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0}) << "the caret on the moved heading";
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_depth + 1) << "one undo step";
    run("edit.undo");
    EXPECT_EQ(texts(), before);

    // Alpha with its subsection dragged below Beta.
    (void)settle();
    const auto alpha_row = widget("nav.heading:0"), gamma_row = widget("nav.heading:3");
    ASSERT_TRUE(alpha_row && gamma_row);
    control("ui.drag", json::Value::object({{"x", (alpha_row->rect.min.x + alpha_row->rect.max.x) / 2},
                                            {"y", (alpha_row->rect.min.y + alpha_row->rect.max.y) / 2},
                                            {"toX", (gamma_row->rect.min.x + gamma_row->rect.max.x) / 2},
                                            {"toY", gamma_row->rect.min.y + 3}}));
    (void)settle();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Beta", "beta text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Gamma", "gamma text"}));
}

}
}
