// The AI assistant's task panel in the window's own frames, against a stand-in provider on a
// loopback port: the paragraph at the caret goes to the profile the saved settings assign to the
// translation task, the answer is accepted in place of the paragraph as one undo step, and a
// provider's refusal shows as its text. Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "ai-config/storage.h"
#include "ai-config/translation.h"
#include "base/env.h"
#include "doc/paragraph.h"
#include "engine/executor.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/frame/app_state.h"
#include "ui/panes/agents_pane.h"

#include "support/ai_provider.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;
using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

constexpr std::string_view kReplyPath = "/v1/chat/completions";
// Holds no quote or backslash, so it can be placed in the JSON reply below without escaping.
const std::string kArabicAnswer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";

ai::AiProfile local_profile()
{
    ai::AiProfile p;
    // The route saved in SetUp names this id, so the two must stay the same; nextId is 2 there
    // because 1 is taken.
    p.id = "ai-1";
    p.revision = 1;
    p.name = "Desk translator";
    p.provider = "ollama";
    p.protocol = ai::Protocol::ollama;
    p.model = "stand-in-model";
    p.baseUrl = "http://127.0.0.1:11434/v1";
    p.destination = ai::Destination::local;
    return p;
}

class AgentsPanelWindow : public DialogInProcess {
protected:
    // The environment and the saved configuration are in place before the base class sets up, so
    // whatever it starts finds the temporary folder and not the user's own settings.
    void SetUp() override
    {
        // Kept as an optional so that TearDown can tell a variable that was unset from one that
        // had a value.
        saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", settings.path()));
        ASSERT_TRUE(ai::edit_ai_config((fs::path(settings.path()) / "Norvel" / "AI").string(), [](ai::AiConfig& c) {
            c.profiles = {local_profile()};
            c.nextId = 2;
            ai::TaskRoute route;
            route.choices = {ai::RouteChoice{"ai-1", base::OptStr()}};
            ai::AppRoutes app;
            app.tasks.insert_or_assign(std::string(kAgentsTask), route);
            c.apps.insert_or_assign("calvera", app);
            return ai::ConfigResult<void>();
        }));
        DialogInProcess::SetUp();
        if (!host)
            return;
        // The real client and its checks; only the address is the stand-in's, since the local
        // profile's own port is the provider program's.
        agents_pane(app->state).send = [url = server.base_url() + std::string(kReplyPath)](
                                           ai::TranslationRequest request, const std::atomic<bool>& cancel) {
            // The request is prepared with the profile's own address, and a refusal at that stage
            // is returned as the outcome. The address is swapped only afterwards, so the checks
            // see the saved profile and the sending reaches the loopback server.
            auto prepared = ai::prepare_translation_request(std::move(request), cancel);
            if (!prepared)
                return AgentsOutcome(tl::make_unexpected(prepared.error()));
            prepared->endpoint.url = url;
            return ai::send_prepared_translation(std::move(*prepared), cancel);
        };
    }
    void TearDown() override
    {
        // The base class is taken down first, while the variable still points at the temporary
        // folder; only then is the old value put back.
        DialogInProcess::TearDown();
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    bool panel_open() const { return app->state.dialog && app->state.dialog->kind == kAgentsDialog; }
    std::string form_text(std::string_view key) const
    {
        // A closed panel, a missing key and a value that is not a string all give an empty text,
        // so a check fails by comparison and not by a null pointer.
        const json::Value* v = panel_open() ? app->state.dialog->form.get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    void wait_for_answer()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        // Frames keep running between the short sleeps while the request is out. The loop stops
        // after 30 seconds at the latest, and the assertion at the end turns that into a failure.
        // The last settle draws the finished state before the widgets are asked.
        while (agents_task_running(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        }
        (void)settle();
        ASSERT_FALSE(agents_task_running(app->state));
    }
    std::string first_paragraph() const
    {
        // Needs a body whose first block is a paragraph, as it is in these tests.
        return app->state.session.document.body.front()->paragraph()->text();
    }

    testing_support::TempFolder settings;
    std::optional<std::string> saved_home;
    AiProviderStandIn server;
};

TEST_F(AgentsPanelWindow, ATaskOnTheCaretParagraphIsAcceptedAsOneStepAndARefusalShowsItsText)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Good morning."}}));
    (void)settle();
    server.answer(std::string(kReplyPath),
                  ScriptedReply{200, R"({"choices":[{"message":{"content":")" + kArabicAnswer +
                                         R"("},"finish_reason":"stop"}]})"});
    control("engine.execute", json::Value::object({{"command", "ui.agents"}, {"params", json::Value::object()}}));
    (void)settle();
    ASSERT_TRUE(panel_open());
    ASSERT_TRUE(widget("dialog:agents.route")) << "the saved route is shown";
    EXPECT_FALSE(widget("dialog:agents.accept")->enabled) << "nothing to accept yet";

    // Counted after the typing, so that only the step made by accepting is measured.
    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:agents.run");
    wait_for_answer();
    EXPECT_EQ(form_text("result"), kArabicAnswer) << form_text("message");
    // Fatal, because the next line reads the first request.
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_NE(server.requests()[0].body.find("Good morning."), std::string::npos) << "the caret's paragraph was sent";
    keep_screenshot("agents-result");

    ASSERT_TRUE(widget("dialog:agents.accept")->enabled);
    click("dialog:agents.accept");
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(first_paragraph(), kArabicAnswer) << "the answer took the paragraph's place";
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";
    // Undo also brings back the typed paragraph, which the second half needs as its starting
    // point.
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(first_paragraph(), "Good morning.");

    // The provider refuses: its text shows, and nothing can be accepted.
    server.answer(std::string(kReplyPath), ScriptedReply{401, R"({"error":{"message":"bad key"}})"});
    control("engine.execute", json::Value::object({{"command", "ui.agents"}, {"params", json::Value::object()}}));
    (void)settle();
    click("dialog:agents.run");
    wait_for_answer();
    // The 401 is expected to become AccessRejected, and the panel to show the text ai::message
    // gives for that error. The comparison is with that text, not with the "bad key" in the
    // reply's body.
    EXPECT_EQ(form_text("message"), ai::message(ai::AiRequestError::AccessRejected, ai::RequestContext::Translation));
    EXPECT_TRUE(widget("dialog:agents.message"));
    EXPECT_FALSE(widget("dialog:agents.accept")->enabled);
    keep_screenshot("agents-error");
    click("dialog:agents.close");
    EXPECT_FALSE(panel_open());
    // Closing without accepting must leave the paragraph as the undo left it.
    EXPECT_EQ(first_paragraph(), "Good morning.");
}

}
}
