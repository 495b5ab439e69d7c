// The navigation pane's outline of headings without a window: their order and levels, the current
// one, headings in table cells, and the cache that builds the outline again only after a change.

#include "display_panes_fixtures.h"

#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/panes/navigation_outline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using panes_fixtures::must;
using panes_fixtures::write_paragraphs;

TEST(NavigationOutline, ListsHeadingsInOrderWithTheirLevels)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"Intro", ""},
                               {"Chapter one", "Heading1"},
                               {"Body text", ""},
                               {"  Section  ", "Heading2"},
                               {"   ", "Heading1"},
                               {"Deeper", "Heading3"},
                               {"\u0645\u0642\u062f\u0645\u0629", "Heading1"}});
    const std::vector<HeadingEntry> headings = navigation_headings(session.document);
    const std::vector<HeadingEntry> expected = {
        {{1}, 0, "Chapter one"}, {{3}, 1, "Section"}, {{5}, 2, "Deeper"}, {{6}, 0, "\u0645\u0642\u062f\u0645\u0629"}};
    EXPECT_EQ(headings, expected) << "blank headings drop out, texts are trimmed";
    EXPECT_FALSE(heading_is_rtl(headings[0].text));
    EXPECT_TRUE(heading_is_rtl(headings[3].text));
    EXPECT_TRUE(heading_is_rtl("Part \uFEF5"));  // a presentation form counts too
}

TEST(NavigationOutline, TheCurrentHeadingIsTheLastOneNotAfterTheCaret)
{
    const std::vector<HeadingEntry> headings = {{{1}, 0, "A"}, {{3}, 1, "B"}, {{5, 0, 1, 0}, 1, "In a cell"}};
    struct Case {
        doc::BlockPath caret;
        std::optional<std::size_t> current;
    };
    const Case cases[] = {
        {{0}, std::nullopt},  // before the first heading
        {{1}, 0},             // on it
        {{2}, 0},             // in the paragraph after it
        {{4}, 1},
        {{5}, 1},             // a table's block itself comes before the headings in its cells
        {{5, 0, 0, 0}, 1},    // in a cell before the one with the heading
        {{5, 0, 1, 0}, 2},
        {{6}, 2},             // after the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.caret));
        EXPECT_EQ(current_heading(headings, c.caret), c.current);
    }
}

TEST(NavigationOutline, FindsHeadingsInsideTableCells)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"Before", "Heading1"}, {"", ""}});
    must(session, "insert.table", json::Value::object({{"rows", 1}, {"cols", 2}}));
    must(session, "text.insert", json::Value::object({{"text", "Cell heading"}}));
    must(session, "para.style", json::Value::object({{"style", "Heading2"}}));
    const std::vector<HeadingEntry> headings = navigation_headings(session.document);
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[1].text, "Cell heading");
    EXPECT_EQ(headings[1].level, 1);
    EXPECT_EQ(headings[1].path.size(), 4u) << "table block, row, cell, paragraph";
    EXPECT_EQ(headings[1].path, session.selection.focus.path);
}

TEST(NavigationOutline, TheCacheIsRebuiltOnlyWhenTheBodyOrTheStylesChange)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"One", "Heading1"}, {"Body", ""}, {"Two", "Heading2"}});
    HeadingsCache cache;
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    (void)engine::execute(session, "caret.set",
                          json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    EXPECT_EQ(cache.builds(), 1u) << "moving the caret changes nothing";

    must(session, "text.insert", json::Value::object({{"text", "Chapter "}}));
    EXPECT_EQ(cache.headings(session.document)[0].text, "Chapter One") << "an edit shows at once";
    EXPECT_EQ(cache.builds(), 2u);

    // A change of the style sheet alone: "Normal" gets an outline level, so the body text is a
    // heading now.
    must(session, "styles.modify", json::Value::object({{"style", "Normal"}, {"para", json::Value::object({{"outlineLevel", 2}})}}));
    EXPECT_EQ(cache.headings(session.document).size(), 3u);
    must(session, "edit.undo");
    must(session, "edit.undo");
    EXPECT_EQ(cache.headings(session.document), navigation_headings(session.document)) << "undo restores the outline";
}

}
}
