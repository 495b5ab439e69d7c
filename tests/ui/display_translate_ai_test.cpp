// The Translate panel on a virtual display through an AI profile, against a stand-in provider on
// a loopback port: nothing is sent before the user allows the profile, the answer replaces the
// selection, and a provider's refusal shows.

#include "display_translate_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace translate_fixtures;

// One window goes through consent, a good answer, undo, a refusal and the same-language case, so
// each part starts from the document the one before left.
TEST_F(TranslatePanelAiWindow, AnAllowedProfileTranslatesTheSelectionAndARefusalShowsItsText)
{
    const std::string answer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";
    // The answer is spliced into the JSON unescaped, which works because it holds no quotes or
    // backslashes.
    server.answer(std::string(kReplyPath),
                  testing_support::ScriptedReply{
                      200, R"({"choices":[{"message":{"content":")" + answer + R"("},"finish_reason":"stop"}]})"});
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.engine.ai");
    (void)settle();
    EXPECT_EQ(form("engine"), "ai");
    // The label joins the provider's display name and the model; the profile's own name, Desk
    // translator, is not part of it.
    EXPECT_EQ(form("profile"), "Ollama \u00b7 stand-in-model");
    ASSERT_TRUE(widget("dialog:translate.allow"));
    EXPECT_FALSE(widget("dialog:translate.run")->enabled) << "not before the user allows the profile";
    EXPECT_TRUE(drew("The selected text is sent to Ollama.")) << "where the text goes is said";
    keep_screenshot(settle(), "translate-ai-consent");

    click("dialog:translate.allow");
    (void)settle();
    EXPECT_TRUE(form_flag("allowed"));
    ASSERT_TRUE(widget("dialog:translate.run")->enabled);
    // Counted after the text is typed and before the run, so the later comparison covers
    // translating and replacing together.
    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), answer) << form("status");
    // A total of one shows that neither opening the panel nor allowing the profile sent anything,
    // and it makes index 0 valid below.
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_NE(server.requests()[0].body.find("Good morning."), std::string::npos);
    keep_screenshot(settle(), "translate-ai-result");
    click("dialog:translate.replace");
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(first_paragraph(), answer);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";
    run("edit.undo");
    EXPECT_EQ(first_paragraph(), "Good morning.");

    // Opening again asks again; the provider then refuses the key.
    server.answer(std::string(kReplyPath), testing_support::ScriptedReply{401, R"({"error":{"message":"bad key"}})"});
    run("select.all");
    run("review.translate");
    wait_idle();
    click("dialog:translate.engine.ai");
    (void)settle();
    EXPECT_FALSE(form_flag("allowed")) << "the permission lasts one opening of the panel";
    click("dialog:translate.allow");
    click("dialog:translate.run");
    wait_idle();
    // Status 401 comes back as AccessRejected, and the panel shows the program's wording for it
    // rather than the server's "bad key".
    EXPECT_EQ(form("status"), ai::message(ai::AiRequestError::AccessRejected, ai::RequestContext::Translation));
    EXPECT_TRUE(widget("dialog:translate.status"));
    EXPECT_EQ(form("result"), "");
    EXPECT_FALSE(widget("dialog:translate.replace")->enabled);
    keep_screenshot(settle(), "translate-ai-error");
    // Run stays available after a failure, which also ties the disabled state checked next to the
    // change of target.
    ASSERT_TRUE(widget("dialog:translate.run")->enabled);
    // English into English is no translation, by either engine.
    click("dialog:translate.target");
    click("dialog:translate.target=en");
    EXPECT_EQ(form("target"), "en");
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    // The fixture installs the English to Arabic pack only, and switching the engine must not
    // bring the button back for English into English.
    click("dialog:translate.engine.offline");
    (void)settle();
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    click("dialog:translate.close");
    EXPECT_EQ(first_paragraph(), "Good morning.");
}

}
}
