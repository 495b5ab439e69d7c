// File › Options › AI on a virtual display, driven with the pointer and the keyboard: a local profile
// is created and tested against a stand-in provider on the local provider's own loopback port, saved,
// assigned to the translation function and used by the agents panel; a cloud profile's pasted key goes
// into a private secret service and nowhere else, or is refused; the general and function instructions
// stay drafts until saved. Screenshots, English and Arabic, are kept.

#include "display_options_ai_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace options_ai_fixtures;

TEST_F(AiOptionsPage, AProfileMadeHereServesTheAgentsPanelAndACloudKeyGoesOnlyToTheSecretStore)
{
    AiProviderStandIn server(11434);
    if (server.base_url().empty())
        GTEST_SKIP() << "the local provider's port is taken on this machine";
    open_options("ai");
    EXPECT_TRUE(drew(tr(ai::panel_text::kNoProfiles)));
    click("options:ai.add");
    ASSERT_TRUE(panel().editor_draft);
    EXPECT_FALSE(widget("options:ai.key")) << "a local profile asks for no key";
    replace_field("options:ai.name", "Desk model");
    open_section("options:ai.advanced");
    replace_field("options:ai.model", "stand-in-model");
    EXPECT_EQ(panel().editor_draft->name, "Desk model");
    EXPECT_EQ(panel().editor_draft->model, "stand-in-model");
    EXPECT_TRUE(drew(tr_fill(tr("Editing: {function}"), std::array<FillArgument, 1>{{{"function", "Desk model"}}})));

    // A refusal first, then the answer.
    server.answer(std::string(kReplyPath), ScriptedReply{404, R"({"error":{"message":"model not found"}})"});
    click("options:ai.test");
    wait_for_test();
    ASSERT_TRUE(widget("options:ai.testFailed")) << "the provider's refusal is shown";
    keep_screenshot(settle(), "options-ai-test-failed");
    server.answer(std::string(kReplyPath),
                  ScriptedReply{200, R"({"choices":[{"message":{"content":"NORVEL_CONNECTION_OK"}}]})"});
    click("options:ai.test");
    wait_for_test();
    EXPECT_TRUE(widget("options:ai.testPassed"));
    EXPECT_TRUE(drew(tr(ai::panel_text::kTestPassed)));
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_NE(server.requests()[1].body.find("stand-in-model"), std::string::npos);

    click("options:ai.save");
    EXPECT_EQ(panel().form_message, ai::panel_text::kProfileSaved);
    EXPECT_TRUE(widget("options:ai.testPassed")) << "the test result of the unchanged profile stays";
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->profiles.size(), 1U);
    EXPECT_EQ(saved->profiles[0].name, "Desk model");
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
    click("options:ai.addProfile=0");
    click("options:ai.addAssignment");
    keep_screenshot(settle(), "options-ai-assigned");
    click("options:ai.saveAssignments");
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    const auto route = ai::resolve_task_route(*saved, ai::kOwnApp, "translate");
    ASSERT_EQ(route.size(), 1U);
    EXPECT_EQ(route[0].first, local_id);

    // The agents panel runs the translation task with that profile on the caret's paragraph.
    click("options.close");
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Good morning."}}));
    (void)settle();
    const std::string answer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";
    server.answer(std::string(kReplyPath), ScriptedReply{200, R"({"choices":[{"message":{"content":")" + answer +
                                                                  R"("},"finish_reason":"stop"}]})"});
    run("ui.agents");
    (void)settle();
    ASSERT_TRUE(agents_open());
    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:agents.run");
    wait_for_agents();
    EXPECT_EQ(agents_form("result"), answer) << agents_form("message");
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
    const auto order = ai::panel_provider_order();
    const auto deepseek = std::find(order.begin(), order.end(), "deepSeek");
    ASSERT_NE(deepseek, order.end());
    click("options:ai.provider=" + std::to_string(deepseek - order.begin()));
    ASSERT_EQ(panel().editor_draft->provider, "deepSeek");
    EXPECT_EQ(panel().editor_draft->name, "DeepSeek") << "an untouched name follows the provider";
    click("options:ai.models");
    click("options:ai.models=0");
    EXPECT_FALSE(panel().editor_draft->model.empty());
    open_section("options:ai.advanced");
    click("options:ai.allowCloud");
    EXPECT_TRUE(panel().editor_draft->allowCloud);
    click("options:ai.key");
    type("Bearer sk-not-a-key");
    click("options:ai.save");
    EXPECT_TRUE(panel().key_link_failed);
    EXPECT_EQ(panel().form_message, ai::message(ai::KeyStoreError::InvalidKey));
    EXPECT_FALSE(panel().pasted_key.empty()) << "the refused key stays in its field to be corrected";
    EXPECT_EQ(config_text().find("sk-not-a-key"), std::string::npos);
    keep_screenshot(settle(), "options-ai-key-refused");

    replace_field("options:ai.key", kKey);
    keep_screenshot(settle(), "options-ai-cloud-key-typed");
    EXPECT_FALSE(drew_containing(kKey)) << "the typed key is masked";
    click("options:ai.save");
    EXPECT_FALSE(panel().key_link_failed) << (panel().form_message ? *panel().form_message : "");
    EXPECT_TRUE(panel().pasted_key.empty()) << "the key field is emptied once the key is stored";
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->profiles.size(), 2U);
    const ai::AiProfile cloud = saved->profiles[1];
    EXPECT_TRUE(cloud.credentialEnv.starts_with(ai::kKeyringPrefix)) << cloud.credentialEnv;
    EXPECT_TRUE(cloud.allowCloud);
    const auto stored = ai::api_key_for_profile(cloud);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, kKey);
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
    EXPECT_FALSE(ai::api_key_for_profile(cloud)) << "the key went with its profile";
    EXPECT_EQ(ai::resolve_task_route(*saved, ai::kOwnApp, "translate").size(), 1U) << "other assignments stay";
}

TEST_F(AiOptionsPage, GeneralAndFunctionInstructionsAreDraftedUntilSaved)
{
    open_options("ai");
    open_section("options:ai.general");
    EXPECT_TRUE(drew(tr("Default instructions")));
    EXPECT_FALSE(widget("options:ai.saveGeneral")->enabled) << "nothing to save on a fresh installation";
    click("options:ai.generalText");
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
    EXPECT_FALSE(saved->generalInstructions.text);

    // The chosen function's instructions start from its default and become its own once edited.
    click("options:ai.function:summarize");
    EXPECT_FALSE(widget("options:ai.resetFunction:summarize")->enabled);
    EXPECT_TRUE(drew(tr("Default instructions (edit to customise)")));
    click("options:ai.functionText:summarize");
    key("End");
    type(" Keep it short.");
    (void)settle();
    const ai::AppRoutes draft = ai::app_draft(panel(), ai::kOwnApp);
    const std::string* text = draft.taskInstructions.get("summarize");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->ends_with(" Keep it short."));
    keep_screenshot(settle(), "options-ai-instructions");
    click("options:ai.resetFunction:summarize");
    EXPECT_FALSE(ai::app_draft(panel(), ai::kOwnApp).taskInstructions.get("summarize"));
    EXPECT_TRUE(drew(tr("Function defaults restored in the draft. Save app assignments and instructions to apply.")));
}

}
}
