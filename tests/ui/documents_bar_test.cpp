#include "ui/chrome/documents_bar.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/document_tabs.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

std::vector<std::string> names(const AppState& state)
{
    std::vector<std::string> out;
    for (const DocumentsRow& row : documents_rows(state))
        out.push_back(row.name + (row.active ? "*" : "") + (row.modified ? "+" : ""));
    return out;
}

TEST(DocumentsBar, RowsFollowTheTabsAndActionsGoThroughTheTabsAndTheCloseFlow)
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    EXPECT_TRUE(documents_rows(state).empty()) << "nothing before the tabs are set up";
    init_document_tabs(state, kNow);
    EXPECT_TRUE(documents_rows(state).empty()) << "the start document has no tab";

    perform_documents_action(state, NewTab{});
    perform_documents_action(state, NewTab{});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2*"}));
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}})));

    perform_documents_action(state, SelectTab{1});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1*", "Document2+"}));
    EXPECT_TRUE(state.canvas_focus_request);

    // An unchanged document closes at once; a changed one waits for the close review's answer.
    perform_documents_action(state, CloseTab{1});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document2*+"}));
    perform_documents_action(state, CloseTab{2});
    EXPECT_TRUE(state.close.review || state.close.prompt);
    if (state.close.review) {
        EXPECT_FALSE(documents_bar_enabled(state)) << "the bar waits while the review is open";
    }

    // A tab that is not open is reported, not acted on.
    AppState other(engine::session_new(doc::new_document()));
    init_document_tabs(other, kNow);
    perform_documents_action(other, SelectTab{42});
    EXPECT_FALSE(other.notices.empty());
}

// The context menu's entries run the close flow over their group; a changed document in the group
// still waits for its answer, and a disabled entry does nothing.
TEST(DocumentsBar, TabMenuEntriesCloseTheirGroup)
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    for (int i = 0; i < 4; ++i)
        perform_documents_action(state, NewTab{});
    ASSERT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2", "Document3", "Document4*"}));

    const auto only_entry = [&](std::uint64_t tab, TabCloseKind kind) {
        for (const TabCloseAction& entry : tab_close_actions(state.workspace.tab_order, tab, false, false))
            if (entry.kind == kind)
                return entry;
        return TabCloseAction{};
    };
    perform_documents_action(state, TabMenuChoice{only_entry(3, TabCloseKind::CloseFollowing)});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2", "Document3*"}));
    perform_documents_action(state, TabMenuChoice{only_entry(3, TabCloseKind::CloseFollowing)});
    EXPECT_EQ(names(state).size(), 3u) << "nothing follows the last tab";

    perform_documents_action(state, SelectTab{1});
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "kept"}})));
    perform_documents_action(state, TabMenuChoice{only_entry(2, TabCloseKind::CloseOthers)});
    EXPECT_TRUE(state.close.review || state.close.prompt) << "the changed document is asked about";
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1*+", "Document2"}));
}

}
}
