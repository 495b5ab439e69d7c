#include "ui/documents_bar.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/document_tabs.h"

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

}
}
