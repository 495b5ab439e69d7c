// The Translate panel on a virtual display, over packs the test assembles in a data folder of its own:
// the route of the selected text's pair is shown with its state, a translation replaces the selection
// as one undo step, the engine's refusal shows as its text, and Cancel stops at once.

#include "display_translate_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace translate_fixtures;

TEST_F(TranslatePanelWindow, TheRouteIsShownAndATranslationReplacesTheSelectionAsOneStep)
{
    write("Good morning.");
    run("review.translate");
    ASSERT_TRUE(panel_open());
    wait_idle();
    EXPECT_EQ(form("source"), "en");
    EXPECT_EQ(form("target"), "ar");
    EXPECT_EQ(form("route"), "en-ar");
    EXPECT_EQ(form("model"), "en-ar");
    EXPECT_FALSE(drew("Download the required models below.")) << "the route's pack is installed";
    EXPECT_FALSE(drew("via English"));
    keep_screenshot(settle(), "translate-route");

    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), "Good morning. [en-ar]") << form("status");
    keep_screenshot(settle(), "translate-result");
    // Picking the language already chosen is no change: the result stays.
    click("dialog:translate.target");
    click("dialog:translate.target=ar");
    EXPECT_EQ(form("result"), "Good morning. [en-ar]");
    ASSERT_TRUE(widget("dialog:translate.replace")->enabled);
    click("dialog:translate.replace");
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(first_paragraph(), "Good morning. [en-ar]");
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";
    run("edit.undo");
    EXPECT_EQ(first_paragraph(), "Good morning.");

    // A pair no pack serves has no route, and nothing can be translated.
    run("select.all");
    run("review.translate");
    wait_idle();
    click("dialog:translate.target");
    click("dialog:translate.target=sv");
    EXPECT_EQ(form("route"), "");
    EXPECT_EQ(form("model"), "en-sv") << "the pair's own name where no pack serves it";
    EXPECT_TRUE(drew("Not available yet"));
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    click("dialog:translate.close");
    EXPECT_FALSE(panel_open());
}

TEST_F(TranslatePanelWindow, TheEnginesRefusalShowsAndCancelStopsAtOnce)
{
    // The engine this program carries has no model runner: its answer is the refusal's text.
    translate_panel(app->state).services.engine = &translate::builtin_translation_engine();
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("status"), translate::translate_error_message(translate::TranslateError::EngineFailed));
    EXPECT_EQ(form("result"), "");
    EXPECT_FALSE(widget("dialog:translate.insert")->enabled);
    keep_screenshot(settle(), "translate-engine-refusal");

    // A translation that does not end until released: Cancel gives the panel back at once.
    translate_panel(app->state).services.engine = &engine;
    engine.during_translate = [this] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    click("dialog:translate.run");
    EXPECT_TRUE(translate_panel_running(app->state));
    EXPECT_TRUE(widget("dialog:translate.cancel")->enabled);
    // While it waits the status line starts with a spinner: at its left, and in Arabic at its right.
    keep_screenshot(settle(), "translate-running");
    for (const std::string_view language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", std::string(language)}}));
        (void)settle();
        const auto spinner = widget("dialog:translate.spinner");
        const auto status = widget("dialog:translate.status");
        ASSERT_TRUE(spinner && status);
        EXPECT_GT(spinner->rect.width(), 0);
        if (language == "ar") {
            EXPECT_FLOAT_EQ(spinner->rect.max.x, status->rect.max.x);
            // The line is measured by what it shows: the spinner stays inside the panel's rows.
            EXPECT_LE(spinner->rect.max.x, widget("dialog:translate.close")->rect.max.x + 1);
        }
        else
            EXPECT_FLOAT_EQ(spinner->rect.min.x, status->rect.min.x);
    }
    keep_screenshot(settle(), "translate-running-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
    (void)settle();
    click("dialog:translate.cancel");
    EXPECT_FALSE(translate_panel_running(app->state));
    EXPECT_EQ(form("status"), "Translation cancelled.");
    EXPECT_EQ(form("result"), "");
    EXPECT_FALSE(widget("dialog:translate.spinner")) << "nothing is awaited any more";
    release = true;
}

TEST_F(TranslatePanelWindow, ArabicTextGoesIntoEnglishAndTheArabicPanelMirrors)
{
    install_pack(data.path(), {"ar-en", "ar", "en"});
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    click("options:language=" + std::to_string(arabic - languages.begin() + 1));
    ASSERT_EQ(app->state.interface_language, "ar");
    click("options.close");
    write("\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631");
    run("review.translate");
    wait_idle();
    EXPECT_EQ(form("source"), "ar");
    EXPECT_EQ(form("target"), "en");
    EXPECT_EQ(form("route"), "ar-en");
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631 [ar-en]");
    keep_screenshot(settle(), "translate-ar");
    // The main action at the leading edge: the right one.
    const auto run_button = widget("dialog:translate.run");
    const auto cancel_button = widget("dialog:translate.cancel");
    const auto close_button = widget("dialog:translate.close");
    ASSERT_TRUE(run_button && cancel_button && close_button);
    EXPECT_GT(run_button->rect.min.x, cancel_button->rect.max.x);
    EXPECT_GT(close_button->rect.max.x, cancel_button->rect.max.x) << "the rows start at the right";
    // Insert keeps the selected text and adds the translation after it.
    click("dialog:translate.insert");
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(first_paragraph(), "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631");
}

}
}
