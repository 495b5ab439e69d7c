// File › Options › AI on a virtual display, driven with the pointer and the keyboard: a local
// profile is created and tested against a stand-in provider on the local provider's own loopback
// port, saved, assigned to the translation function and used by the agents panel; a cloud
// profile's pasted key goes into a private secret service and nowhere else, or is refused; the
// general and function instructions stay drafts until saved. Screenshots, English and Arabic, are kept.

#include "chrome_window_fixtures.h"

#include "ai-config/agents_panel.h"
#include "ai-config/key_vault.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "ui/filetab/options_ai.h"
#include "doc/paragraph.h"
#include "ui/frame/app_state.h"
#include "ui/panes/agents_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/i18n/i18n.h"
#include "ui/state/ai_profile_records.h"
#include "ui/state/interface_settings.h"

#include "norvel/ai-config/private_secret_service.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

// The tests search drawn text and files for this exact value, so it has to be a string that
// nothing else in the window or the settings could contain by chance.
constexpr std::string_view kKey = "sk-calvera-window-test-5f3a9c1e7b2d";
constexpr std::string_view kReplyPath = "/v1/chat/completions";

// Runs the window with two process-wide things replaced: the installed secret store and
// XDG_CONFIG_HOME. Both are global, so SetUp remembers the old values and TearDown puts them back;
// a test that skips either half would leak keys or settings into the tests after it.
class AiOptionsPage : public ChromeWindow {
protected:
    void SetUp() override
    {
        std::string why;
        // Without a private service the test is skipped before anything global has been touched.
        // GoogleTest still calls TearDown after a skip here, and the null keyring is how TearDown
        // knows there is nothing to restore.
        keyring = ai::testing_keyring::PrivateSecretService::get(why);
        if (!keyring)
            GTEST_SKIP() << "no private secret service: " << why;
        // The old store has to be fetched before the next line replaces it, or the restore would
        // only reinstall the private one.
        saved_store = ai::installed_secret_store();
        ai::install_secret_store(keyring->store());
        saved_home = base::env::get("XDG_CONFIG_HOME");
        // The variable is set before the base SetUp, so that whatever the window reads while it
        // starts already comes from the temporary folder.
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", config_home.path()));
        ChromeWindow::SetUp();
    }
    void TearDown() override
    {
        // The window goes first, while the private store and the temporary folder are still in
        // force, so that nothing it does on closing reaches the user's own.
        ChromeWindow::TearDown();
        // After a skipped SetUp, saved_store is null and saved_home is empty. Going on would
        // install a null store and unset a variable that was never changed.
        if (!keyring)
            return;
        ai::install_secret_store(saved_store);
        // An empty optional means the variable did not exist before, which is different from
        // existing with an empty value, so that case unsets it instead of writing an empty string.
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    // Looked up from the application state at each call, so a check after a click reads the state
    // as it is then.
    ai::AiAgentsPanelState& panel() { return ai_settings_page(app->state).panel; }
    // The same folder the page itself uses under XDG_CONFIG_HOME. Tests that prepare or reload
    // settings must pass this root, or they would look at a different configuration from the one
    // on screen.
    std::string root() const { return (fs::path(config_home.path()) / "Norvel" / "AI").string(); }
    // Returns the raw bytes of the settings file, or an empty string when it does not exist. A
    // check that some text is absent therefore also passes when nothing has been written yet.
    std::string config_text() const
    {
        std::ifstream in(fs::path(root()) / "config.json", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Empties a field from its end and types new text. The 40 presses are the limit: a
    // 19-character value is cleared with 21 presses to spare, but a field holding more than 40
    // characters would keep its beginning in front of the new text.
    void replace_field(std::string_view id, std::string_view text)
    {
        click(id);
        key("End");
        for (int i = 0; i < 40; ++i)
            key("Backspace");
        type(text);
        key("Enter");
    }
    // Waits for the connection test by drawing frames until the page is no longer busy, for at
    // most 30 seconds. The settle after the loop draws the outcome, so the caller can look for
    // result widgets at once.
    void wait_for_test()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        // Settling inside the loop keeps the window working through its frames during the wait.
        // The steady clock keeps the limit right even if the system time is changed.
        while (ai_settings_busy(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        }
        (void)settle();
        // The loop also ends on a timeout, and this tells the two endings apart. A fatal assertion
        // in a helper returns from the helper only, so the calling test goes on after a failure
        // here.
        ASSERT_FALSE(ai_settings_busy(app->state));
    }
    // Opens a section whether or not it is open already. The click depends on the checked state,
    // because clicking an open section could close it again, and the last check looks the widget
    // up afresh to see the state after the click.
    void open_section(std::string_view id)
    {
        const auto section = widget(id);
        ASSERT_TRUE(section) << id;
        if (!section->checked)
            click(id);
        ASSERT_TRUE(widget(id)->checked) << id;
    }
    bool agents_open() const { return app->state.dialog && app->state.dialog->kind == kAgentsDialog; }
    // Reads a text field of the agents dialog. A closed dialog, a missing field and a value that
    // is not a string all give an empty string, so comparing with a non-empty text fails cleanly
    // instead of dereferencing null.
    std::string agents_form(std::string_view key) const
    {
        const json::Value* v = agents_open() ? app->state.dialog->form.get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    // The agents panel's counterpart of wait_for_test, with the same 30-second limit and the same
    // last frame, but watching the agents task instead of the settings page's busy flag.
    void wait_for_agents()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        while (agents_task_running(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        }
        (void)settle();
        ASSERT_FALSE(agents_task_running(app->state));
    }
    // Searches inside each drawn text on its own. It finds a key embedded in a longer label, but
    // not one that was broken over two separately drawn texts.
    bool drew_containing(std::string_view part) const
    {
        for (const std::string& t : drawn())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Obtained from PrivateSecretService::get and not deleted here; null exactly when SetUp
    // skipped the test.
    ai::testing_keyring::PrivateSecretService* keyring = nullptr;
    // Shared ownership keeps the previous store alive while the private one stands in for it.
    std::shared_ptr<ai::SecretStore> saved_store;
    // As a member it outlives TearDown, so the folder still exists while the window is closing.
    testing_support::TempFolder config_home;
    std::optional<std::string> saved_home;
};

// One long run, because each stage needs what the one before it stored: the local profile is
// tested, saved, assigned and used, and is then the one that must survive when the cloud profile
// beside it is removed.
TEST_F(AiOptionsPage, AProfileMadeHereServesTheAgentsPanelAndACloudKeyGoesOnlyToTheSecretStore)
{
    AiProviderStandIn server(11434);
    if (server.base_url().empty())
        GTEST_SKIP() << "the local provider's port is taken on this machine";
    open_options("ai");
    EXPECT_TRUE(drew(tr(ai::panel_text::kNoProfiles)));
    click("options:ai.add");
    // The draft is optional and exists only while the editor is open, so this has to be fatal: the
    // lines below dereference it.
    ASSERT_TRUE(panel().editor_draft);
    EXPECT_FALSE(widget("options:ai.key")) << "a local profile asks for no key";
    replace_field("options:ai.name", "Desk model");
    open_section("options:ai.advanced");
    replace_field("options:ai.model", "stand-in-model");
    EXPECT_EQ(panel().editor_draft->name, "Desk model");
    EXPECT_EQ(panel().editor_draft->model, "stand-in-model");
    // The heading is composed from the draft's name, so in English it must read "Editing: Desk
    // model". This shows that the typed name has reached the screen as well as the draft.
    EXPECT_TRUE(drew(tr_fill(tr("Editing: {function}"), std::array<FillArgument, 1>{{{"function", "Desk model"}}})));

    // A refusal first, then the answer.
    server.answer(std::string(kReplyPath), ScriptedReply{404, R"({"error":{"message":"model not found"}})"});
    click("options:ai.test");
    wait_for_test();
    ASSERT_TRUE(widget("options:ai.testFailed")) << "the provider's refusal is shown";
    keep_screenshot(settle(), "options-ai-test-failed");
    // The new reply is set for the same path between the two clicks, so the second test of the
    // unchanged profile passes where the first one failed.
    server.answer(std::string(kReplyPath),
                  ScriptedReply{200, R"({"choices":[{"message":{"content":"NORVEL_CONNECTION_OK"}}]})"});
    click("options:ai.test");
    wait_for_test();
    EXPECT_TRUE(widget("options:ai.testPassed"));
    EXPECT_TRUE(drew(tr(ai::panel_text::kTestPassed)));
    // One request for each click: the refused test is not repeated behind the user's back. Index 1
    // is therefore the second test, and its body must name the typed model.
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_NE(server.requests()[1].body.find("stand-in-model"), std::string::npos);

    click("options:ai.save");
    EXPECT_EQ(panel().form_message, ai::panel_text::kProfileSaved);
    EXPECT_TRUE(widget("options:ai.testPassed")) << "the test result of the unchanged profile stays";
    // Read back from disk, not from the panel, so this proves that saving wrote the file.
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->profiles.size(), 1U);
    EXPECT_EQ(saved->profiles[0].name, "Desk model");
    // Kept for the rest of the test: the route must name this id, and after the cloud profile is
    // removed this must be the one left.
    const std::string local_id = saved->profiles[0].id;
    keep_screenshot(settle(), "options-ai-local-saved");

    // Changing the model hides the old result in the same frame.
    replace_field("options:ai.model", "other-model");
    EXPECT_FALSE(widget("options:ai.testPassed"));
    click("options:ai.cancel");
    EXPECT_FALSE(panel().editor_draft);

    // Assign the saved profile to translation and save the assignments; looking is no edit.
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled);
    click("options:ai.addProfile");
    // An entry of an open drop-down is addressed as the drop-down's id, an equals sign and a
    // position from zero, so this picks the first and only saved profile.
    click("options:ai.addProfile=0");
    click("options:ai.addAssignment");
    keep_screenshot(settle(), "options-ai-assigned");
    click("options:ai.saveAssignments");
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    // Resolving the route from the reloaded file checks the assignment as a task would find it,
    // not merely that an entry was stored. Each element pairs a profile id with further data, and
    // only the id is compared.
    const auto route = ai::resolve_task_route(*saved, ai::kOwnApp, "translate");
    ASSERT_EQ(route.size(), 1U);
    EXPECT_EQ(route[0].first, local_id);

    // The agents panel runs the translation task with that profile on the caret's paragraph.
    click("options.close");
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Good morning."}}));
    (void)settle();
    const std::string answer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";
    // The answer is spliced into the JSON text without escaping, which works only because it
    // contains no quotation mark, backslash or control character.
    server.answer(std::string(kReplyPath), ScriptedReply{200, R"({"choices":[{"message":{"content":")" + answer +
                                                                  R"("},"finish_reason":"stop"}]})"});
    run("ui.agents");
    (void)settle();
    ASSERT_TRUE(agents_open());
    // Taken before the run, so the later comparison counts everything from starting the task to
    // accepting its result.
    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:agents.run");
    wait_for_agents();
    // The dialog's message is printed on failure, since a failed run leaves its reason there and
    // the result empty.
    EXPECT_EQ(agents_form("result"), answer) << agents_form("message");
    // Two connection tests and this run make three, so index 2 is the translation request.
    ASSERT_EQ(server.requests().size(), 3U);
    EXPECT_NE(server.requests()[2].body.find("Good morning."), std::string::npos);
    EXPECT_EQ(server.requests()[2].body.find("other-model"), std::string::npos)
        << "the saved profile's model, not the cancelled edit";
    keep_screenshot(settle(), "options-ai-agents-result");
    click("dialog:agents.accept");
    EXPECT_FALSE(agents_open());
    EXPECT_EQ(app->state.session.document.body.front()->paragraph()->text(), answer);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";

    server.answer(std::string(kReplyPath), ScriptedReply{429, R"({"error":{"message":"slow down"}})"});
    run("ui.agents");
    (void)settle();
    click("dialog:agents.run");
    wait_for_agents();
    // The form holds the untranslated message and the screen its translation, so the two are
    // checked separately. The context is part of the lookup, as the wording may depend on what was
    // being asked for.
    EXPECT_EQ(agents_form("message"), ai::message(ai::AiRequestError::RateLimited, ai::RequestContext::Translation));
    EXPECT_TRUE(drew(tr(ai::message(ai::AiRequestError::RateLimited, ai::RequestContext::Translation))));
    EXPECT_FALSE(widget("dialog:agents.accept")->enabled);
    keep_screenshot(settle(), "options-ai-agents-error");
    click("dialog:agents.close");

    // A cloud profile: a key that is no key is refused and kept in its field only, then a real one
    // goes into the secret store and nowhere else.
    open_options("ai");
    click("options:ai.add");
    click("options:ai.provider");
    // The position is worked out from the panel's own order, so the test survives a reordered
    // list. If the provider stood third, the difference would be 2 and the entry clicked would end
    // in "=2".
    const auto order = ai::panel_provider_order();
    const auto deepseek = std::find(order.begin(), order.end(), "deepSeek");
    ASSERT_NE(deepseek, order.end());
    click("options:ai.provider=" + std::to_string(deepseek - order.begin()));
    ASSERT_EQ(panel().editor_draft->provider, "deepSeek");
    EXPECT_EQ(panel().editor_draft->name, "DeepSeek") << "an untouched name follows the provider";
    click("options:ai.models");
    // Whatever model is listed first will do; the test asks only that choosing one fills the
    // draft, so the list can change freely.
    click("options:ai.models=0");
    EXPECT_FALSE(panel().editor_draft->model.empty());
    open_section("options:ai.advanced");
    click("options:ai.allowCloud");
    EXPECT_TRUE(panel().editor_draft->allowCloud);
    click("options:ai.key");
    type("Bearer sk-not-a-key");
    click("options:ai.save");
    // A refused key is reported in three places that must agree: the failure flag, the message and
    // the field that keeps the text. The settings file is then searched to see that the refused
    // text did not slip into it.
    EXPECT_TRUE(panel().key_link_failed);
    EXPECT_EQ(panel().form_message, ai::message(ai::KeyStoreError::InvalidKey));
    EXPECT_FALSE(panel().pasted_key.empty()) << "the refused key stays in its field to be corrected";
    EXPECT_EQ(config_text().find("sk-not-a-key"), std::string::npos);
    keep_screenshot(settle(), "options-ai-key-refused");

    // The refused text is 19 characters long, well within what replace_field can clear, so the new
    // key is not appended to a leftover.
    replace_field("options:ai.key", kKey);
    keep_screenshot(settle(), "options-ai-cloud-key-typed");
    EXPECT_FALSE(drew_containing(kKey)) << "the typed key is masked";
    click("options:ai.save");
    EXPECT_FALSE(panel().key_link_failed) << (panel().form_message ? *panel().form_message : "");
    EXPECT_TRUE(panel().pasted_key.empty()) << "the key field is emptied once the key is stored";
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    // Two, not three: the save with the refused key has not left an extra profile beside the one
    // saved now.
    ASSERT_EQ(saved->profiles.size(), 2U);
    // A copy, because the profile is needed after it has been removed: its id selects the row to
    // delete, and its key reference is then used to ask whether the key is gone.
    const ai::AiProfile cloud = saved->profiles[1];
    // The profile stores a reference that starts with the keyring prefix where a variable name
    // could stand. Looking the key up through that reference must give back exactly what was
    // typed.
    EXPECT_TRUE(cloud.credentialEnv.starts_with(ai::kKeyringPrefix)) << cloud.credentialEnv;
    EXPECT_TRUE(cloud.allowCloud);
    const auto stored = ai::api_key_for_profile(cloud);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, kKey);
    // The whole configuration folder is walked, not just config.json, so a backup, a temporary
    // file or another settings file holding the plain key would be caught too. Files are read as
    // bytes, and directories are skipped because they cannot be read that way.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(config_home.path())) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str().find(kKey), std::string::npos) << e.path();
    }
    (void)settle();
    EXPECT_TRUE(drew(tr("A key is stored securely for this connection.")));
    EXPECT_FALSE(drew_containing(kKey)) << "the stored key is never shown";
    EXPECT_TRUE(widget("options:ai.key")) << "the field is there for a new key";
    keep_screenshot(settle(), "options-ai-cloud-saved");

    // A copy keeps the connection but not the permission, and is not saved until asked.
    click("options:ai.duplicate:" + cloud.id);
    ASSERT_TRUE(panel().editor_draft);
    EXPECT_EQ(panel().editor_draft->name, "DeepSeek (copy)");
    EXPECT_FALSE(panel().editor_draft->allowCloud);
    // The file still holds two profiles while the copy is open, and closing the editor below drops
    // the copy.
    EXPECT_EQ(ai::load_ai_config(root())->profiles.size(), 2U);
    click("options:ai.close");
    EXPECT_FALSE(panel().editor_draft);

    // Removing the cloud profile takes its key out of the secret store too.
    click("options:ai.remove:" + cloud.id);
    EXPECT_EQ(panel().info_message, ai::panel_text::kProfileRemoved);
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->profiles.size(), 1U);
    EXPECT_EQ(saved->profiles[0].id, local_id);
    // Asked with the copy taken earlier, since the reloaded settings no longer contain this
    // profile.
    EXPECT_FALSE(ai::api_key_for_profile(cloud)) << "the key went with its profile";
    EXPECT_EQ(ai::resolve_task_route(*saved, ai::kOwnApp, "translate").size(), 1U) << "other assignments stay";
}

// Follows two levels of instructions, general and per function. In both, a missing text means the
// built-in one, so going back to the default must remove the entry.
TEST_F(AiOptionsPage, GeneralAndFunctionInstructionsAreDraftedUntilSaved)
{
    open_options("ai");
    open_section("options:ai.general");
    EXPECT_TRUE(drew(tr("Default instructions")));
    EXPECT_FALSE(widget("options:ai.saveGeneral")->enabled) << "nothing to save on a fresh installation";
    click("options:ai.generalText");
    // The field starts with the built-in text, so the caret is moved to the end and the addition
    // lands after it. That is why the saved text is checked by its ending and not as a whole.
    key("End");
    type(" Answer briefly.");
    (void)settle();
    EXPECT_TRUE(drew(tr("General instructions have unsaved changes.")));
    click("options:ai.saveGeneral");
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->generalInstructions.text);
    EXPECT_TRUE(std::string(*saved->generalInstructions.text).ends_with(" Answer briefly."));
    EXPECT_EQ(panel().info_message, ai::panel_text::kGeneralSaved);

    // Restoring the defaults stores the absence of a text, not a copy of the built-in one.
    click("options:ai.restoreGeneral");
    click("options:ai.saveGeneral");
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    // The first save stored a text and this one must take it away, so an empty optional here
    // cannot simply be left over from a fresh installation.
    EXPECT_FALSE(saved->generalInstructions.text);

    // The chosen function's instructions start from its default and become its own once edited.
    click("options:ai.function:summarize");
    EXPECT_FALSE(widget("options:ai.resetFunction:summarize")->enabled);
    EXPECT_TRUE(drew(tr("Default instructions (edit to customise)")));
    click("options:ai.functionText:summarize");
    key("End");
    type(" Keep it short.");
    (void)settle();
    // The draft is kept in a named object because the pointer fetched next points into it; taken
    // from a temporary, it would dangle by the next statement.
    const ai::AppRoutes draft = ai::app_draft(panel(), ai::kOwnApp);
    const std::string* text = draft.taskInstructions.get("summarize");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->ends_with(" Keep it short."));
    keep_screenshot(settle(), "options-ai-instructions");
    click("options:ai.resetFunction:summarize");
    // Resetting erases the function's entry from the draft. Nothing is saved in this part, which
    // is also what the message checked next tells the user.
    EXPECT_FALSE(ai::app_draft(panel(), ai::kOwnApp).taskInstructions.get("summarize"));
    EXPECT_TRUE(drew(tr("Function defaults restored in the draft. Save app assignments and instructions to apply.")));
}

// The Instructions page lists every function with its instructions' state; "Edit function" opens
// the function's editor, an edit makes its instructions custom and a reset makes them default again.
TEST_F(AiOptionsPage, TheInstructionsPageListsTheFunctionsAndOpensTheirEditor)
{
    open_options("ai");
    open_section("options:ai.instructionsPage");
    // Goes through the program's own function list, so a function added later is covered without
    // touching the test. The trace names the function in any failure inside the loop.
    for (const ai::AiFunction& task : ai::ai_functions()) {
        SCOPED_TRACE(task.id);
        const std::string id(task.id);
        ASSERT_TRUE(widget("options:ai.editFunction:" + id));
        ASSERT_TRUE(widget("options:ai.instructionsState:" + id));
        // Checked stands for custom instructions and unchecked for the default ones, here and in
        // the checks below.
        EXPECT_FALSE(widget("options:ai.instructionsState:" + id)->checked) << "nothing replaced yet";
    }
    EXPECT_TRUE(drew(tr("Default instructions")));
    EXPECT_FALSE(drew(tr("Custom instructions")));

    reveal("options:ai.editFunction:summarize");
    click("options:ai.editFunction:summarize");
    EXPECT_EQ(ai_settings_page(app->state).function, "summarize");
    EXPECT_TRUE(ai_settings_page(app->state).function_editor_open);
    EXPECT_TRUE(widget("options:ai.editFunction:summarize")->checked);
    EXPECT_FALSE(widget("options:ai.editFunction:translate")->checked) << "one function in the editor";
    ASSERT_TRUE(widget("options:ai.functionText:summarize")) << "the function's instruction editor is open";

    reveal("options:ai.functionText:summarize");
    click("options:ai.functionText:summarize");
    key("End");
    type(" Three lines at most.");
    (void)settle();
    // The state follows the draft: it turns to custom after typing alone, with no save in between.
    EXPECT_TRUE(widget("options:ai.instructionsState:summarize")->checked);
    EXPECT_FALSE(widget("options:ai.instructionsState:translate")->checked) << "other functions keep theirs";
    EXPECT_TRUE(drew(tr("Custom instructions")));
    reveal("options:ai.editFunction:summarize");
    keep_screenshot(settle(), "options-ai-instructions-page");

    reveal("options:ai.resetFunction:summarize");
    click("options:ai.resetFunction:summarize");
    (void)settle();
    EXPECT_FALSE(widget("options:ai.instructionsState:summarize")->checked) << "default again once reset";

    // In Arabic the button leads its row from the right, the state to its left.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    // Works whether or not the change of language left the section open, as open_section clicks
    // only when it has to.
    open_section("options:ai.instructionsPage");
    reveal("options:ai.editFunction:summarize");
    (void)settle();
    const auto button = widget("options:ai.editFunction:summarize");
    const auto state = widget("options:ai.instructionsState:summarize");
    ASSERT_TRUE(button && state);
    // Compares the button's left edge with the state's right edge, so overlapping fails as well as
    // the wrong order. A state from 100 to 180 and a button starting at 200 would pass; a button
    // starting at 170 would not.
    EXPECT_GT(button->rect.min.x, state->rect.max.x);
    EXPECT_TRUE(drew(tr_for_direction("Default instructions")));
    keep_screenshot(settle(), "options-ai-instructions-page-ar");
}

// A local and a cloud profile, as the settings file of another Norvel program would hold them.
std::vector<ai::AiProfile> two_profiles()
{
    // Starts from the program's default profile, so only the identity and the model are set here.
    // The cloud profile below starts from an empty one and has to spell out its provider,
    // protocol, address and destination.
    ai::AiProfile local = ai::default_ai_profile();
    local.id = "ai-1";
    local.revision = 1;
    local.name = "Desk";
    local.model = "desk-model";
    ai::AiProfile cloud;
    cloud.id = "ai-2";
    cloud.revision = 1;
    cloud.name = "Remote";
    cloud.provider = "deepSeek";
    cloud.protocol = ai::Protocol::openAiCompatible;
    cloud.model = "deepseek-flash";
    cloud.baseUrl = "https://api.deepseek.com";
    // Names an environment variable instead of a keyring entry, so the profile can be set up
    // without storing a key.
    cloud.credentialEnv = "DEEPSEEK_API_KEY";
    cloud.destination = ai::Destination::cloud;
    cloud.allowCloud = true;
    // The order matters to the callers: position 0 in a profile drop-down is the local profile and
    // position 1 the cloud one.
    return {local, cloud};
}

// Gives the two applications different defaults, ai-2 for this program and ai-1 for the other, so
// that a save under the wrong application shows up as the wrong id.
TEST_F(AiOptionsPage, TheDefaultProfileAndTheChosenApplicationAreDraftedAndSavedApart)
{
    constexpr std::string_view kOther = "norvel-notes";
    // The file is written before the page is opened, so the page loads these profiles as existing
    // settings. Returning an empty result from the callback reports success to edit_ai_config.
    ASSERT_TRUE(ai::edit_ai_config(root(), [&](ai::AiConfig& c) {
        c.profiles = two_profiles();
        // The ids ai-1 and ai-2 are taken, so the next new profile has to be number 3.
        c.nextId = 3;
        ai::AppRoutes other;
        // A route with nothing in it is enough to give the other application an entry of its own
        // in the shared settings.
        other.tasks.insert_or_assign("summarize", ai::TaskRoute{});
        c.apps.insert_or_assign(std::string(kOther), other);
        return ai::ConfigResult<void>();
    }));
    open_options("ai");
    // Fetches the draft anew at each call; a copy taken once would not show the later clicks.
    const auto own = [&] { return ai::app_draft(panel(), ai::kOwnApp); };
    reveal("options:ai.appDefault");
    EXPECT_TRUE(drew(tr(ai::panel_text::kChooseProfile))) << "no default yet";
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled);

    // A cloud profile can be the default: the functions' own policies still apply.
    click("options:ai.appDefault");
    ASSERT_TRUE(widget("options:ai.appDefault=1"));
    EXPECT_TRUE(widget("options:ai.appDefault=1")->enabled);
    click("options:ai.appDefault=1");
    EXPECT_EQ(own().defaultProfile, base::OptStr("ai-2"));
    (void)settle();
    EXPECT_TRUE(drew(tr("This app has unsaved assignment or instruction changes.")));
    keep_screenshot(settle(), "options-ai-default-profile");
    click("options:ai.saveAssignments");
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->apps.get(std::string(ai::kOwnApp)));
    EXPECT_EQ(saved->apps.get(std::string(ai::kOwnApp))->defaultProfile, base::OptStr("ai-2"));
    (void)settle();
    EXPECT_FALSE(drew(tr("This app has unsaved assignment or instruction changes.")));

    // Clearing is a draft like any other edit, and it stays this program's while another
    // application is edited and saved.
    click("options:ai.clearDefault");
    // From here until the end the draft has no default while the file still says ai-2. The save
    // below must leave both as they are.
    EXPECT_FALSE(own().defaultProfile);
    click("options:ai.routeApp");
    const auto apps = ai::route_app_choices(&*panel().shared);
    const auto other = std::find_if(apps.begin(), apps.end(), [&](const ai::AppChoice& a) { return a.id == kOther; });
    ASSERT_NE(other, apps.end());
    EXPECT_EQ(other->display_name, kOther) << "an application the list does not know is shown by its id";
    // The position again comes from the list the panel offers, here computed from the shared
    // settings it has loaded.
    click("options:ai.routeApp=" + std::to_string(other - apps.begin()));
    EXPECT_EQ(panel().route_app, kOther);
    (void)settle();
    EXPECT_TRUE(drew(std::string(kOther)));
    click("options:ai.appDefault");
    click("options:ai.appDefault=0");
    EXPECT_EQ(ai::app_draft(panel(), kOther).defaultProfile, base::OptStr("ai-1"));
    keep_screenshot(settle(), "options-ai-other-app");
    click("options:ai.saveAssignments");
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->apps.get(std::string(kOther))->defaultProfile, base::OptStr("ai-1"));
    EXPECT_EQ(saved->apps.get(std::string(ai::kOwnApp))->defaultProfile, base::OptStr("ai-2"))
        << "this program's unsaved edit is not saved with the other application";
    // The program stays marked as changed, so its cleared default can still be saved later.
    EXPECT_TRUE(panel().dirty_apps.contains(std::string(ai::kOwnApp)));
    EXPECT_FALSE(own().defaultProfile) << "and it is still drafted";
}

TEST_F(AiOptionsPage, AFailedMoveOfOlderProfilesIsShownAndCanBeRetried)
{
    // A profile the interface settings accept (an encrypted endpoint the user let into the cloud)
    // that the shared settings refuse, as it still says it stays on this machine.
    const auto legacy = [](std::string_view destination) {
        // Only the destination differs between the two calls. With "local" the entry contradicts
        // its own remote address and is refused; with "cloud" everything else is the same and it
        // is accepted.
        return json::Value::object(
            {{"profiles", json::Value::array({json::Value::object({{"id", "profile-1"},
                                                                   {"name", "Remote"},
                                                                   {"model", "remote-model"},
                                                                   {"baseUrl", "https://api.example.com/v1"},
                                                                   {"destination", std::string(destination)},
                                                                   {"allowCloud", true}})})},
             {"nextId", 2}});
    };
    // Put in place before the page is opened, because the first attempt to move the profiles has
    // already been made by the time the page is shown.
    app->state.ui.kept.set(std::string(kAiProfilesKey), legacy("local"));
    open_options("ai");
    ASSERT_TRUE(panel().migration_error);
    EXPECT_TRUE(drew(tr("Legacy profile migration failed. Per-app settings have not been replaced with a fallback.")));
    EXPECT_TRUE(drew(tr(*panel().migration_error)));
    EXPECT_TRUE(panel().shared->profiles.empty()) << "nothing was moved";
    keep_screenshot(settle(), "options-ai-migration-failed");

    // Replacing the kept record changes nothing on the page by itself; the retry button has to
    // read it again.
    app->state.ui.kept.set(std::string(kAiProfilesKey), legacy("cloud"));
    click("options:ai.retryMigration");
    (void)settle();
    EXPECT_FALSE(panel().migration_error);
    EXPECT_FALSE(widget("options:ai.retryMigration"));
    ASSERT_EQ(panel().shared->profiles.size(), 1U);
    EXPECT_EQ(panel().shared->profiles[0].name, "Remote");
    EXPECT_TRUE(drew(tr(ai::panel_text::kMigrated)));
}

// Works on one route through all its edits, so the positions shift on the way: after the first
// move the cloud profile is at 0 and the local one at 1, and the later steps count on that.
TEST_F(AiOptionsPage, TheFunctionEditorOrdersChoicesKeepsOverridesApartAndFlagsCloudInALocalRoute)
{
    ai::AiProfile local = ai::default_ai_profile();
    local.id = "ai-1";
    local.revision = 1;
    local.name = "Desk";
    local.model = "desk-model";
    ai::AiProfile cloud;
    cloud.id = "ai-2";
    cloud.revision = 1;
    cloud.name = "Remote";
    cloud.provider = "deepSeek";
    cloud.protocol = ai::Protocol::openAiCompatible;
    cloud.model = "deepseek-flash";
    cloud.baseUrl = "https://api.deepseek.com";
    cloud.credentialEnv = "DEEPSEEK_API_KEY";
    cloud.destination = ai::Destination::cloud;
    cloud.allowCloud = true;
    ASSERT_TRUE(ai::edit_ai_config(root(), [&](ai::AiConfig& c) {
        c.profiles = {local, cloud};
        c.nextId = 3;
        ai::TaskRoute route;
        // The route must start by allowing the cloud, since it contains a cloud choice and would
        // otherwise be flagged from the beginning. The empty second values mean no override, so
        // each choice uses its profile's own model.
        route.localOnly = false;
        route.choices = {ai::RouteChoice{"ai-1", base::OptStr()}, ai::RouteChoice{"ai-2", base::OptStr()}};
        ai::AppRoutes app;
        app.tasks.insert_or_assign("translate", route);
        c.apps.insert_or_assign(std::string(ai::kOwnApp), app);
        return ai::ConfigResult<void>();
    }));
    open_options("ai");
    // Copies the route out of a fresh draft. It dereferences the lookup without a check, so it may
    // be called only while the draft has a translate route.
    const auto translate = [&] { return *ai::app_draft(panel(), ai::kOwnApp).tasks.get("translate"); };
    reveal("options:ai.removeChoice:translate:1");
    EXPECT_FALSE(widget("options:ai.up:translate:0")->enabled);
    EXPECT_TRUE(widget("options:ai.down:translate:0")->enabled);
    EXPECT_FALSE(widget("options:ai.down:translate:1")->enabled) << "the last choice cannot go lower";
    keep_screenshot(settle(), "options-ai-function-editor");

    click("options:ai.down:translate:0");
    ASSERT_EQ(translate().choices.size(), 2U);
    // The local profile moved down, so ai-1, ai-2 has become ai-2, ai-1.
    EXPECT_EQ(translate().choices[0].profileId, "ai-2");
    EXPECT_EQ(translate().choices[1].profileId, "ai-1");

    // An override is kept only while it differs from the profile's own model.
    replace_field("options:ai.choiceModelText:translate:1", "desk-model-large");
    EXPECT_EQ(translate().choices[1].model, std::string_view("desk-model-large"));
    replace_field("options:ai.choiceModelText:translate:1", "desk-model");
    EXPECT_FALSE(translate().choices[1].model.has_value()) << "the profile's own model is no override";

    // Keeping the function local flags the cloud choice and lists cloud profiles as not choosable.
    click("options:ai.allowCloud:translate");
    // The box is the inverse of the stored flag: it was ticked because localOnly was false, and
    // the click unticks it and makes localOnly true.
    EXPECT_TRUE(translate().localOnly);
    EXPECT_TRUE(drew(tr("Assignment needs review")));
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled) << "a local route naming a cloud profile";
    click("options:ai.choiceProfile:translate:1");
    // These positions count profiles in the open list, not choices in the route, so 0 is the local
    // profile and 1 the cloud one whatever the order of the route.
    EXPECT_TRUE(widget("options:ai.choiceProfile:translate:1=0")->enabled);
    EXPECT_FALSE(widget("options:ai.choiceProfile:translate:1=1")->enabled);
    EXPECT_TRUE(drew(tr(ai::panel_text::kCloudListedDisabled)));
    keep_screenshot(settle(), "options-ai-local-only-choices");
    click("options:ai.function:translate");  // away from the list, which closes it
    (void)settle();
    reveal("options:ai.removeChoice:translate:0");
    // Position 0 holds the cloud choice since the move, so removing it leaves only ai-1. The route
    // is then valid as a local one, and the warning goes.
    click("options:ai.removeChoice:translate:0");
    ASSERT_EQ(translate().choices.size(), 1U);
    EXPECT_EQ(translate().choices[0].profileId, "ai-1");
    EXPECT_FALSE(drew(tr("Assignment needs review")));
    click("options:ai.saveAssignments");
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    EXPECT_EQ(ai::resolve_task_route(*saved, ai::kOwnApp, "translate").size(), 1U);

    click("options:ai.closeFunction");
    EXPECT_FALSE(widget("options:ai.addAssignment")) << "the editor closed";
    click("options:ai.function:translate");
    EXPECT_TRUE(widget("options:ai.addAssignment"));
}

// A route in the draft is more than a display setting, as saving would write it to the file.
// Drawing the rows must therefore create none, and changing one row must create only that row's.
TEST_F(AiOptionsPage, TheAssignmentTableWritesBackOnlyWhatARowChanged)
{
    open_options("ai");
    const auto draft = [&] { return ai::app_draft(panel(), ai::kOwnApp); };
    for (const ai::AiFunction& task : ai::ai_functions()) {
        ASSERT_TRUE(widget("options:ai.function:" + std::string(task.id))) << task.id;
        EXPECT_FALSE(widget("options:ai.allowCloud:" + std::string(task.id))->checked) << "local only by default";
    }
    // Checked after every row has been looked up, so a lookup that quietly inserted a default
    // route would be caught here.
    EXPECT_TRUE(draft().tasks.empty()) << "drawing the table adds no route";
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled);
    keep_screenshot(settle(), "options-ai-table");

    // The first tick creates the route, with the cloud allowed and no profile chosen yet.
    click("options:ai.allowCloud:grammar");
    ai::AppRoutes now = draft();
    const ai::TaskRoute* grammar = now.tasks.get("grammar");
    ASSERT_TRUE(grammar);
    EXPECT_FALSE(grammar->localOnly);
    EXPECT_TRUE(grammar->choices.empty());
    EXPECT_EQ(now.tasks.size(), 1U) << "the other rows are left alone";
    click("options:ai.allowCloud:grammar");
    now = draft();
    // Assigning a new draft to the variable invalidates the earlier pointer into it, so the entry
    // has to be looked up again.
    grammar = now.tasks.get("grammar");
    ASSERT_TRUE(grammar) << "unticking keeps the route";
    EXPECT_TRUE(grammar->localOnly);

    click("options:ai.function:summarize");
    EXPECT_TRUE(widget("options:ai.function:summarize")->checked) << "the row chosen for new assignments";
    click("options:ai.instructions:summarize");
    type("Three sentences at most.");
    (void)settle();
    now = draft();
    const std::string* instructions = now.taskInstructions.get("summarize");
    ASSERT_TRUE(instructions);
    // The whole text is compared, not its ending: this field starts empty, unlike the function
    // editor, which starts with the default instructions.
    EXPECT_EQ(*instructions, "Three sentences at most.");
    EXPECT_TRUE(widget("options:ai.saveAssignments")->enabled);
}

TEST_F(AiOptionsPage, TheArabicPageMirrorsAndTranslates)
{
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    // The drop-down has one entry ahead of the languages, so a language at position 0 in
    // interface_languages() is entry 1 here.
    click("options:language=" + std::to_string(arabic - languages.begin() + 1));
    ASSERT_EQ(app->state.interface_language, "ar");
    open_options("ai");
    click("options:ai.add");
    (void)settle();
    keep_screenshot(settle(), "options-ai-ar");
    EXPECT_TRUE(drew(tr("Easy profile setup")));
    // A missing translation would fall back to the English text on both sides of the check above,
    // and that check would still pass. This one proves that there is a translation.
    EXPECT_NE(std::string(tr("Easy profile setup")), "Easy profile setup");
    open_section("options:ai.advanced");
    reveal("options:ai.refreshModels");
    keep_screenshot(settle(), "options-ai-ar-advanced");
    EXPECT_TRUE(drew(tr("Connection profiles")));
    EXPECT_NE(std::string(tr("Connection profiles")), "Connection profiles") << "the page is translated";
    // The list of pages at the right edge, the page's fields to its left.
    const auto nav = widget("options.nav:ai");
    const auto name = widget("options:ai.name");
    ASSERT_TRUE(nav && name);
    // The list of pages must start to the right of where the field ends, so an overlap fails as
    // well as an unmirrored layout.
    EXPECT_GT(nav->rect.min.x, name->rect.max.x);

    // The default-profile row and its hint read from the right too.
    click("options:ai.close");
    reveal("options:ai.clearDefault");
    keep_screenshot(settle(), "options-ai-ar-default-profile");
    EXPECT_TRUE(drew(tr_for_direction("Default profile for this app")));
    EXPECT_NE(std::string(tr("Clear default")), "Clear default");

    // The assignment table: the data policy's check box fits its column whole, and the drop-downs
    // above it have their arrows at the left, where a right-to-left box ends.
    reveal("options:ai.allowCloud:translate");
    keep_screenshot(settle(), "options-ai-ar-assignments");
    const auto policy = widget("options:ai.column:1"), check = widget("options:ai.allowCloud:translate");
    ASSERT_TRUE(policy && check);
    // Half a unit of tolerance allows for rounding in the layout. With a column from 100 to 220, a
    // box reaching 220.4 passes and one reaching 221 fails.
    EXPECT_GE(check->rect.min.x, policy->rect.min.x - 0.5f);
    EXPECT_LE(check->rect.max.x, policy->rect.max.x + 0.5f) << "the check box's words are cut by the next column";
    const auto chooser = widget("options:ai.routeApp"), arrow = widget("options:ai.routeApp.arrow");
    ASSERT_TRUE(chooser && arrow);
    EXPECT_NEAR(arrow->rect.min.x, chooser->rect.min.x, 0.5f) << "the arrow stands at the left";
    // Keeps the check above meaningful: an arrow area as wide as the whole box would share its
    // left edge without standing at the left.
    EXPECT_LT(arrow->rect.width(), chooser->rect.width() / 2);
}

}
}
