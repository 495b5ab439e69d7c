// The AI task panel apart from the window: the paragraph it takes at the caret, the route text when
// the settings give none, and the answer that goes stale when the document or the caret moves.

#include "ui/panes/agents_pane.h"

#include "ai-config/errors.h"
#include "base/env.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// Points XDG_CONFIG_HOME at a temporary folder for the length of each test, so a route in the
// settings of the user running the tests cannot reach the pane and upset the no-route checks.
class AgentsPaneFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", settings.path()));
    }
    void TearDown() override
    {
        // saved_home is empty when the variable was not set before the test. It is then unset
        // again, since an empty value would not be the same environment for the tests that follow.
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }
    testing_support::TempFolder settings;
    std::optional<std::string> saved_home;
};

TEST_F(AgentsPaneFlow, TakesTheCaretParagraphAndSaysWhenNoRouteIsSet)
{
    AppState state{engine::session_new(doc::document_from_plain_text("first\nsecond paragraph"))};
    state.session.selection = engine::Selection{doc::body_pos(1, 3), doc::body_pos(1, 3)};
    open_agents_pane(state);
    const AgentsPane& pane = agents_pane(state);
    EXPECT_EQ(pane.text, "second paragraph");
    // The caret stood at offset 3 of the second paragraph, index 1. Opening the pane widened it to
    // offsets 0 to 16, the length of "second paragraph".
    EXPECT_EQ(state.session.selection, (engine::Selection{doc::body_pos(1, 0), doc::body_pos(1, 16)}))
        << "the whole paragraph is what the answer replaces";
    EXPECT_EQ(pane.source, "en");
    EXPECT_EQ(pane.target, "ar");
    EXPECT_FALSE(pane.route);
    EXPECT_EQ(pane.message,
              std::string(ai::message(ai::AiRequestError::NoRoute, ai::RequestContext::Translation)));
    EXPECT_FALSE(run_agents_task(state)) << "nothing is sent without a route";
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->kind, kAgentsDialog);

    // An empty paragraph has nothing to send.
    AppState empty{engine::session_new(doc::document_from_plain_text(""))};
    open_agents_pane(empty);
    EXPECT_EQ(agents_pane(empty).message, std::string(kAgentsNoParagraph));
}

TEST_F(AgentsPaneFlow, AnAnswerForAnotherRevisionOrCaretIsRefused)
{
    AppState state{engine::session_new(doc::document_from_plain_text("Good morning."))};
    open_agents_pane(state);
    AgentsPane& pane = agents_pane(state);
    // The answer is set by hand, so accepting it can be tested without a request.
    pane.result = "answer";
    // Only the focus moves, so the selection no longer equals the one the pane kept.
    state.session.selection.focus.off = 4;
    auto moved = accept_agents_result(state);
    ASSERT_FALSE(moved);
    EXPECT_EQ(pane.message, std::string(kAgentsStale));
    state.session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, 0)};
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}})));
    // Putting the pane's own selection back leaves the revision as the one difference, so this
    // refusal cannot come from the caret.
    state.session.selection = pane.selection;
    EXPECT_FALSE(accept_agents_result(state)) << "typing renews the revision";
    EXPECT_EQ(state.session.document.body.front()->paragraph()->text(), "xGood morning.");
}

}
}
