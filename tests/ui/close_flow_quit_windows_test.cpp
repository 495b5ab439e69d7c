/*
 * Drives requests to leave the program while a document holds unsaved text, and checks that the
 * window stays open until the question about it is answered. The first test feeds whole frames to
 * app_logic_hook and reads the close result it returns. The other two send commands through Desk
 * and read may_close_window from the close state, with no window frame involved.
 */
#include "ui/frame/close_flow.h"
#include "ui/shell/control_server.h"

#include "close_flow_fixtures.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

TEST(CloseFlow, QuitAndTheWindowsCloseButtonGoThroughTheSameFlow)
{
    for (const bool window_button : {false, true}) {
        SCOPED_TRACE(window_button ? "close button" : "app.quit");
        DesktopApp app(engine::session_new(doc::new_document()));
        app.progress = std::make_shared<StartupProgress>();
        AppState& state = app.state;
        // The start document must not count as a tab: the later check for one remaining tab works
        // out as the two file.new tabs less the clean one.
        state.workspace.start_placeholder = state.session.generation;
        init_document_tabs(state, kNow);
        ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
        ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
        // The text goes into the session in front, which is the second new tab, so the first stays
        // unmodified and can close without a question.
        ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "unsaved"}})));
        FrameInput frame;
        frame.now_ms = kNow;
        if (window_button) {
            // The button is only a flag in the frame and does nothing until app_logic_hook sees
            // it, while app.quit below already answers at dispatch.
            frame.close_requested = true;
        } else {
            ControlRequest quit{"app.quit", json::Value::object(), {}};
            const ControlOutcome outcome = control_dispatch(state, quit);
            EXPECT_EQ(std::get<json::Value>(outcome.value).to_compact(),
                      R"({"ok":true,"result":{"pending":"saveChanges"}})");
        }
        EXPECT_FALSE(app_logic_hook(app, frame).close) << "the unsaved document is asked about first";
        EXPECT_EQ(state.workspace.tab_order.size(), 1u) << "the clean one closed at once";
        EXPECT_EQ(open_close_dialog_key(state), std::optional<std::string>("saveChanges"));
        // Cleared so that the next frame carries only the answer and not a second request to
        // close.
        frame.close_requested = false;
        state.close.prompt_answer = "cancel";
        EXPECT_FALSE(app_logic_hook(app, frame).close);
        EXPECT_EQ(text_of(state.session), "unsaved");

        // The cancel ended the earlier attempt, so the flow has to be started again before
        // dontSave has a prompt to answer.
        ASSERT_EQ(dispatch_command(state, "ui.documents.closeAll", json::Value::object())->to_compact(),
                  R"({"pending":"saveChanges"})");
        state.close.prompt_answer = "dontSave";
        EXPECT_TRUE(app_logic_hook(app, frame).close);
    }
}

TEST(CloseFlow, QuittingAfterOneTabStillAsksAboutTheOthers)
{
    Desk desk;
    const std::uint64_t dirty = desk.open("unsaved");
    // An empty text leaves the tab unmodified even though `dirty` is true by default.
    const std::uint64_t clean = desk.open("");
    EXPECT_EQ(desk.run("ui.documents.closeOne", json::Value::object({{"id", clean}, {"quit", true}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    // No tab has the id 404, yet with quit set the reply is the pending question about the dirty
    // tab and not an error about the id.
    EXPECT_EQ(desk.run("ui.documents.closeOne", json::Value::object({{"id", 404}, {"quit", true}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    EXPECT_TRUE(desk.is_open(dirty));
}

TEST(CloseFlow, TheStartDocumentWithTypedWorkIsAskedAbout)
{
    Desk desk;
    ASSERT_TRUE(engine::execute(desk.state.session, "text.insert", json::Value::object({{"text", "typed"}})));
    // An active tab of 0 means that no tab is in front. The typed text exists only in the session,
    // so looking through tab_order alone would miss it.
    ASSERT_EQ(desk.state.workspace.active_tab, 0u);
    EXPECT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    EXPECT_EQ(text_of(desk.state.session), "typed");
}

}
}
