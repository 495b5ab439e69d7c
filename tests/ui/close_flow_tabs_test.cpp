/*
 * Follows what happens to the tabs themselves when documents close: which one comes to the front,
 * what is dropped with a closed tab, and which tabs a group request covers. Some tests call
 * close_document_tab directly with tabs that have nothing to save, which leaves the prompts out of
 * the picture. The others go through the ui.documents commands and check the reply together with
 * the tabs left and the window flag. Opening a tab brings it to the front, so the order of the
 * setup lines decides which document state.session stands for.
 */
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"
#include "ui/dialogs/protect/restrict_pane.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

TEST(CloseFlow, ClosingALastTabLeavesABlankPlaceholderAndNeighboursTakeOver)
{
    Desk desk;
    const std::uint64_t a = desk.open("a", std::nullopt, false);
    const std::uint64_t b = desk.open("b", std::nullopt, false);
    const std::uint64_t c = desk.open("c", std::nullopt, false);
    const std::uint64_t d = desk.open("d", std::nullopt, false);
    // Opening left d in front. Moving to b gives the test a background tab to close and neighbours
    // on both sides.
    ASSERT_TRUE(activate_document_tab(desk.state, b));

    // A background tab goes without touching the document in front or its view.
    desk.state.session.view.zoom = 1.75;
    // Generation, zoom and text together show that the session in front was left in place and not
    // swapped out and loaded again.
    const std::uint64_t generation = desk.state.session.generation;
    ASSERT_TRUE(close_document_tab(desk.state, d, true));
    EXPECT_EQ(desk.state.workspace.active_tab, b);
    EXPECT_EQ(desk.state.session.generation, generation);
    EXPECT_EQ(desk.state.session.view.zoom, 1.75);
    EXPECT_EQ(text_of(desk.state.session), "b");
    EXPECT_FALSE(find_open_tab(desk.state, d).session);

    // With d gone the order is a, b, c. Closing b hands over to c, and closing c, which has
    // nothing after it, goes back to a.
    ASSERT_TRUE(close_document_tab(desk.state, b, true));
    EXPECT_EQ(desk.state.workspace.active_tab, c) << "the next tab takes over";
    ASSERT_TRUE(close_document_tab(desk.state, c, true));
    EXPECT_EQ(desk.state.workspace.active_tab, a) << "the one before, when none follows";
    EXPECT_EQ(close_document_tab(desk.state, 99, true).error(), "no such document tab");
    ASSERT_TRUE(close_document_tab(desk.state, a, true));
    // No tab is active now, but the session still holds a document, a blank one, so code reading
    // state.session needs no special case for an empty workspace.
    EXPECT_EQ(desk.state.workspace.active_tab, 0u);
    EXPECT_TRUE(desk.state.workspace.tab_order.empty());
    EXPECT_TRUE(is_start_placeholder(desk.state));
    EXPECT_TRUE(desk.state.backstage) << "the File view opens on its start page";
    EXPECT_EQ(text_of(desk.state.session), "");
}

// The restriction pane may hold a password being typed: a closed tab takes its pane with it and
// leaves the other tabs' alone.
TEST(CloseFlow, ClosingATabDropsItsRestrictionPane)
{
    Desk desk;
    const std::uint64_t a = desk.open("a", std::nullopt, false);
    const std::uint64_t b = desk.open("b", std::nullopt, false);
    ASSERT_TRUE(activate_document_tab(desk.state, a));
    // The pane state belongs to the tab in front, so the tab has to be activated before its
    // password is written.
    restrict_pane_state(desk.state).password = "kept for a";
    ASSERT_TRUE(activate_document_tab(desk.state, b));
    restrict_pane_state(desk.state).password = "typed in b";
    ASSERT_TRUE(close_document_tab(desk.state, b, true));
    // Checked first because the lines below reach through restrict_panes.
    ASSERT_TRUE(desk.state.restrict_panes);
    EXPECT_FALSE(desk.state.restrict_panes->by_tab.contains(b));
    ASSERT_TRUE(desk.state.restrict_panes->by_tab.contains(a));
    EXPECT_EQ(desk.state.restrict_panes->by_tab.at(a).password, "kept for a");
}

// The close review's suggested names and how quitting ends it.
TEST(CloseFlow, ReviewRowsAndTheQuitFlagFollowTheDocuments)
{
    Desk desk;
    const std::uint64_t notes = desk.open("notes");
    // The display name is that of the document in front, so it has to be set before the next open
    // puts another document there.
    desk.state.display_name = "Notes.md";
    const std::uint64_t draft = desk.open("draft");
    desk.state.display_name = "Draft";
    const std::uint64_t clean = desk.open("");
    ASSERT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");
    EXPECT_FALSE(desk.is_open(clean)) << "the clean one closed at once";
    ASSERT_TRUE(desk.state.close.review);
    // The rows follow the order of the tabs, notes before draft, and the clean tab gets none.
    ASSERT_EQ(desk.state.close.review->rows.size(), 2u);
    EXPECT_EQ(desk.state.close.review->rows[0].name, "Notes.md") << "a title with an extension keeps it";
    EXPECT_EQ(desk.state.close.review->rows[1].name, "Draft.docx");
    // closeAll is a request to quit, and the review remembers it so that deciding the last row can
    // let the window close.
    EXPECT_TRUE(desk.state.close.review->quit);

    // The reply carries the id of the removed tab. One row is left, so the review stays open and
    // the window has to wait.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", notes}})).to_compact(),
              R"({"removed":)" + std::to_string(notes) + "}");
    EXPECT_TRUE(desk.state.close.review);
    EXPECT_FALSE(desk.state.close.may_close_window) << "a document is still to decide";
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", draft}})).to_compact(),
              R"({"removed":)" + std::to_string(draft) + "}");
    EXPECT_FALSE(desk.state.close.review) << "the last row went, and the review with it";
    EXPECT_TRUE(desk.state.close.may_close_window);

    // Two tabs of which one is modified: the clean one closes, the modified one comes to the front.
    Desk two;
    const std::uint64_t dirty = two.open("unsaved");
    const std::uint64_t other = two.open("");
    // Set by hand so that the check below can see the prompt switch it off.
    two.state.backstage = true;
    // Two tabs are in scope but only one is modified, so the single-document prompt is used and
    // not the review. Unlike closeAll, a closeGroup does not quit, even with the scope "all".
    EXPECT_EQ(two.run("ui.documents.closeGroup", json::Value::object({{"scope", "all"}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(two.is_open(other));
    EXPECT_EQ(two.state.workspace.active_tab, dirty);
    ASSERT_TRUE(two.state.close.prompt);
    EXPECT_EQ(two.state.close.prompt->tab, dirty);
    EXPECT_FALSE(two.state.backstage) << "the File view closes for the prompt";
    EXPECT_FALSE(two.state.close.may_close_window);
}

TEST(CloseFlow, ScopesPickTheTabsAndRefuseBadRequests)
{
    struct Case {
        std::string params;
        std::string reply;
        std::size_t left;
    };
    // Ids start at 1 on a new desk, so the three tabs are 1, 2 and 3. Right of 3 there is nothing
    // and all stay; right of 1 closes 2 and 3. A missing scope is reported first, even for a list
    // without an id. An unknown scope is reported only once an id is present, which is why "left"
    // alone complains about the id.
    const std::vector<Case> cases = {
        {R"({"scope": "right", "id": 3})", R"({"done":true})", 3},
        {R"({"scope": "right", "id": 1})", R"({"done":true})", 1},
        {R"({"scope": "others", "id": 2})", R"({"done":true})", 1},
        {R"({"scope": "all"})", R"({"done":true})", 0},
        {R"({"scope": "left"})", R"({"error":"id must be a document tab identifier"})", 3},
        {R"({"scope": "left", "id": 2})", R"({"error":"scope must be all, others or right"})", 3},
        {R"({"scope": "right", "id": 42})", R"({"error":"no such document tab"})", 3},
        {R"({"id": 2})", R"({"error":"scope must be all, others or right"})", 3},
        {R"([1])", R"({"error":"scope must be all, others or right"})", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // A new desk for every case brings back the ids 1 to 3, which the parameters name
        // directly.
        Desk desk;
        for (int i = 0; i < 3; ++i)
            desk.open("");
        EXPECT_EQ(desk.run("ui.documents.closeGroup", *json::parse(c.params)).to_compact(), c.reply);
        EXPECT_EQ(desk.state.workspace.tab_order.size(), c.left);
        EXPECT_FALSE(desk.state.close.may_close_window) << "only quitting lets the window close";
    }
}

}
}
