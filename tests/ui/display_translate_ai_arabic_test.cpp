// The Translate panel on a virtual display through an AI profile, against a stand-in provider on
// a loopback port, in the Arabic interface: the consent is asked in Arabic and mirrored.

#include "display_translate_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace translate_fixtures;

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
