// The Translate panel on a virtual display, over packs the test assembles in a data folder of its
// own: the route of the selected text's pair is shown with its state, a translation replaces the
// selection as one undo step, the engine's refusal shows as its text, and Cancel stops at once.

#include "chrome_window_fixtures.h"

#include "doc/paragraph.h"
#include "engine/executor.h"
#include "translate/translate_worker.h"
#include "ui/frame/app_state.h"
#include "ui/panes/translate_panel.h"
#include "ui/state/interface_settings.h"

#include "norvel/translate/pack_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace calvera::ui {
namespace {

using namespace translate::testing_packs;

class TranslatePanelWindow : public ChromeWindow {
protected:
    void SetUp() override
    {
        ChromeWindow::SetUp();
        if (!app)
            return;
        catalog = translate::read_translation_catalog(catalog_document(standard_packs()));
        ASSERT_TRUE(catalog);
        install_pack(data.path(), {"en-ar", "en", "ar"});
        TranslatePanel& panel = translate_panel(app->state);
        panel.services.catalog = &catalog;
        panel.services.engine = &engine;
        panel.models_dir_override = data.path();
    }
    void TearDown() override
    {
        release = true;
        // The worker reads the test's engine and catalogue until it ends.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (translate::translate_worker_busy() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ChromeWindow::TearDown();
    }

    void write(std::string_view text)
    {
        control("ui.focus");
        type(text);
        run("select.all");
    }
    bool panel_open() const { return app->state.dialog && app->state.dialog->kind == kTranslateDialog; }
    std::string form(std::string_view key) const
    {
        const json::Value* v = panel_open() ? app->state.dialog->form.get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    void wait_idle()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        while (translate_panel_running(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            (void)settle();
        }
        (void)settle();
        ASSERT_FALSE(translate_panel_running(app->state));
    }
    std::string first_paragraph() const { return app->state.session.document.body.front()->paragraph()->text(); }

    testing_support::TempFolder data;
    tl::expected<translate::Catalog, translate::CatalogInvalid> catalog = tl::make_unexpected(translate::CatalogInvalid{});
    StandInEngine engine;
    std::atomic<bool> release{false};
};

TEST_F(TranslatePanelWindow, TheRouteIsShownAndATranslationReplacesTheSelectionAsOneStep)
{
    write("Good morning.");
    run("review.translate");
    ASSERT_TRUE(panel_open());
    wait_idle();
    EXPECT_EQ(form("source"), "en");
    EXPECT_EQ(form("target"), "ar");
    EXPECT_EQ(form("route"), "en-ar");
    EXPECT_TRUE(drew(tr("Installed")) || drew("en-ar  \u00b7  Installed"));
    keep_screenshot(settle(), "translate-route");

    const std::size_t undo_before = app->state.session.undo_stack.size();
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), "Good morning. [en-ar]") << form("status");
    keep_screenshot(settle(), "translate-result");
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
    click("dialog:translate.cancel");
    EXPECT_FALSE(translate_panel_running(app->state));
    EXPECT_EQ(form("status"), "Translation cancelled.");
    EXPECT_EQ(form("result"), "");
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
    const auto close_button = widget("dialog:translate.close");
    ASSERT_TRUE(run_button && close_button);
    EXPECT_GT(run_button->rect.min.x, close_button->rect.max.x);
    // Insert keeps the selected text and adds the translation after it.
    click("dialog:translate.insert");
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(first_paragraph(), "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631");
}

}
}
