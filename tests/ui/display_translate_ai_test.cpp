// The Translate panel on a virtual display through an AI profile, against a stand-in provider on
// a loopback port: nothing is sent before the user allows the profile, the answer replaces the
// selection, a provider's refusal shows, and the Arabic interface asks for consent in Arabic.

#include "display_translate_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace translate_fixtures;

TEST_F(TranslatePanelAiWindow, AnAllowedProfileTranslatesTheSelectionAndARefusalShowsItsText)
{
    const std::string answer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";
    server.answer(std::string(kReplyPath),
                  testing_support::ScriptedReply{
                      200, R"({"choices":[{"message":{"content":")" + answer + R"("},"finish_reason":"stop"}]})"});
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.engine.ai");
    (void)settle();
    EXPECT_EQ(form("engine"), "ai");
    EXPECT_EQ(form("profile"), "Ollama \u00b7 stand-in-model");
    ASSERT_TRUE(widget("dialog:translate.allow"));
    EXPECT_FALSE(widget("dialog:translate.run")->enabled) << "not before the user allows the profile";
    EXPECT_TRUE(drew("The selected text is sent to Ollama.")) << "where the text goes is said";
    keep_screenshot(settle(), "translate-ai-consent");

    click("dialog:translate.allow");
    (void)settle();
    EXPECT_TRUE(form_flag("allowed"));
    ASSERT_TRUE(widget("dialog:translate.run")->enabled);
    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), answer) << form("status");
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
    EXPECT_EQ(form("status"), ai::message(ai::AiRequestError::AccessRejected, ai::RequestContext::Translation));
    EXPECT_TRUE(widget("dialog:translate.status"));
    EXPECT_EQ(form("result"), "");
    EXPECT_FALSE(widget("dialog:translate.replace")->enabled);
    keep_screenshot(settle(), "translate-ai-error");
    ASSERT_TRUE(widget("dialog:translate.run")->enabled);
    // English into English is no translation, by either engine.
    click("dialog:translate.target");
    click("dialog:translate.target=en");
    EXPECT_EQ(form("target"), "en");
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    click("dialog:translate.engine.offline");
    (void)settle();
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    click("dialog:translate.close");
    EXPECT_EQ(first_paragraph(), "Good morning.");
}

// The AI route with the interface in Arabic: every line of the consent reads in Arabic from the
// right, and the answer lands in the document like any other.
TEST_F(TranslatePanelAiWindow, TheArabicInterfaceAsksForConsentInArabicAndMirrors)
{
    const std::string answer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";
    server.answer(std::string(kReplyPath),
                  testing_support::ScriptedReply{
                      200, R"({"choices":[{"message":{"content":")" + answer + R"("},"finish_reason":"stop"}]})"});
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    click("options:language=" + std::to_string(arabic - languages.begin() + 1));
    ASSERT_EQ(app->state.interface_language, "ar");
    click("options.close");
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.engine.ai");
    (void)settle();
    const std::array<FillArgument, 1> provider = {FillArgument{"provider", "Ollama"}};
    const std::string consent = tr_fill(tr("The selected text is sent to {provider}."), provider);
    ASSERT_NE(consent, "The selected text is sent to Ollama.") << "the catalogue has the line";
    EXPECT_TRUE(drew(consent));
    for (const char* english : {"Source language", "Target language", "Engine", "AI profile",
                                "Allow this provider for this translation session", "Translate selection", "Result preview"})
        EXPECT_NE(std::string(tr(english)), english) << english;
    // The reading starts at the right: the source language above the target, the offline engine
    // right of the AI one, the main action right of Cancel.
    const auto offline = widget("dialog:translate.engine.offline");
    const auto ai = widget("dialog:translate.engine.ai");
    ASSERT_TRUE(offline && ai);
    EXPECT_GT(offline->rect.min.x, ai->rect.max.x);
    click("dialog:translate.allow");
    (void)settle();
    const auto run_button = widget("dialog:translate.run");
    const auto cancel = widget("dialog:translate.cancel");
    ASSERT_TRUE(run_button && cancel);
    EXPECT_GT(run_button->rect.min.x, cancel->rect.max.x);
    keep_screenshot(settle(), "translate-ai-ar-consent");
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), answer) << form("status");
    keep_screenshot(settle(), "translate-ai-ar-result");
    click("dialog:translate.replace");
    EXPECT_EQ(first_paragraph(), answer);
}

}
}
