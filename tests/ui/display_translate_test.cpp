// The Translate panel on a virtual display, over packs the test assembles in a data folder of its
// own: the route of the selected text's pair is shown with its state, a translation replaces the
// selection as one undo step, the engine's refusal shows as its text, and Cancel stops at once.
// Through an AI profile, against a stand-in provider on a loopback port: nothing is sent before the
// user allows the profile, the answer replaces the selection, and a provider's refusal shows.

#include "chrome_window_fixtures.h"

#include "ai-config/errors.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "doc/paragraph.h"
#include "engine/executor.h"
#include "translate/translate_worker.h"
#include "ui/frame/app_state.h"
#include "ui/panes/translate_panel.h"
#include "ui/state/interface_settings.h"

#include "norvel/translate/pack_fixture.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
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

// A pair served through English: both packs are named while one is missing; the models section
// downloads it only once the user allows it, and removes it again; a pack whose folder holds no
// verified files says so and can only be removed.
TEST_F(TranslatePanelWindow, ARouteThroughEnglishListsItsPacksAndTheModelsSectionDownloadsAndRemoves)
{
    // What a download leaves, without the network: the files a real one would verify and keep.
    translate_panel(app->state).services.download = [](const std::string& root, const std::string& id,
                                                       const std::atomic<bool>&, const std::function<void(float)>& progress) {
        const auto packs = standard_packs();
        const auto pack = std::find_if(packs.begin(), packs.end(), [&](const PackSpec& p) { return p.id == id; });
        if (pack == packs.end())
            return tl::expected<void, translate::ModelPackError>(tl::make_unexpected(translate::ModelPackError::Unavailable));
        install_pack(root, *pack);
        progress(1);
        return tl::expected<void, translate::ModelPackError>();
    };
    // Files that never passed verification.
    write_file(translate::translation_pack_dir(data.path(), "sv-en") + "/model.bin", "half a model");
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.source");
    click("dialog:translate.source=ru");
    (void)settle();
    EXPECT_EQ(form("source"), "ru");
    EXPECT_EQ(form("route"), "ru-en \u2192 en-ar");
    EXPECT_EQ(form("model"), "ru-en") << "the route's first pack";
    EXPECT_TRUE(drew("via English"));
    EXPECT_TRUE(drew("Download the required models below."));
    EXPECT_TRUE(drew("Russian \u2192 English"));
    EXPECT_TRUE(drew("English \u2192 Arabic")) << "the installed pack is listed with the missing one";
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    EXPECT_FALSE(widget("dialog:translate.copy")->enabled) << "nothing to copy yet";

    click("dialog:translate.models");
    (void)settle();
    ASSERT_TRUE(widget("dialog:translate.download"));
    EXPECT_TRUE(drew("Models are downloaded separately and are not included in the installer."));
    const translate::ModelPack* ru_en = translate::find_pack(*catalog, "ru-en");
    ASSERT_TRUE(ru_en);
    EXPECT_TRUE(drew(translate_download_size(ru_en->download_bytes)));
    EXPECT_TRUE(drew("Model licence \u00b7 MPL-2.0"));
    EXPECT_FALSE(widget("dialog:translate.download")->enabled) << "not before the user allows it";
    EXPECT_FALSE(widget("dialog:translate.remove")->enabled);
    click("dialog:translate.allowDownload");
    (void)settle();
    ASSERT_TRUE(widget("dialog:translate.download")->enabled);
    keep_screenshot(settle(), "translate-models");
    click("dialog:translate.download");
    wait_idle();
    EXPECT_EQ(form("status"), "Ready.");
    EXPECT_TRUE(drew("Installed"));
    EXPECT_FALSE(drew("Download the required models below."));
    ASSERT_TRUE(widget("dialog:translate.run")->enabled) << "both packs of the route are there now";
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), "Good morning. [ru-en] [en-ar]");
    EXPECT_TRUE(widget("dialog:translate.copy")->enabled);
    keep_screenshot(settle(), "translate-via-english");

    ASSERT_TRUE(widget("dialog:translate.remove")->enabled);
    click("dialog:translate.remove");
    wait_idle();
    EXPECT_FALSE(std::filesystem::exists(translate::translation_pack_dir(data.path(), "ru-en")));
    EXPECT_TRUE(drew("Download the required models below."));
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);

    // Another language drops the result and the download permission.
    ASSERT_TRUE(app->state.dialog->form.get("allowDownload")->as_bool() == true);
    click("dialog:translate.source");
    click("dialog:translate.source=sv");
    (void)settle();
    EXPECT_EQ(form("model"), "sv-en");
    EXPECT_EQ(form("result"), "");
    EXPECT_TRUE(app->state.dialog->form.get("allowDownload")->as_bool() == false);
    EXPECT_TRUE(drew("Model verification failed. Remove this pack before downloading again."));
    click("dialog:translate.allowDownload");
    (void)settle();
    EXPECT_FALSE(widget("dialog:translate.download")->enabled) << "its files are on disk, unverified";
    EXPECT_TRUE(widget("dialog:translate.remove")->enabled);

    // A pack the catalogue does not offer yet cannot be allowed.
    click("dialog:translate.pack");
    EXPECT_TRUE(drew("German \u2192 English \u2014 Not available yet"));
    click("dialog:translate.pack=de-en");
    (void)settle();
    EXPECT_EQ(form("model"), "de-en");
    EXPECT_FALSE(widget("dialog:translate.allowDownload")->enabled);
    EXPECT_FALSE(widget("dialog:translate.download")->enabled);
    click("dialog:translate.close");
}

// Saved AI settings that route this program's translation to a local profile; its requests reach
// the stand-in through the real client and its checks, only the address being the stand-in's.
class TranslatePanelAiWindow : public TranslatePanelWindow {
protected:
    static constexpr std::string_view kReplyPath = "/v1/chat/completions";

    void SetUp() override
    {
        saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", settings.path()));
        ai::AiProfile p;
        p.id = "ai-1";
        p.revision = 1;
        p.name = "Desk translator";
        p.provider = "ollama";
        p.protocol = ai::Protocol::ollama;
        p.model = "stand-in-model";
        p.baseUrl = "http://127.0.0.1:11434/v1";
        p.destination = ai::Destination::local;
        ASSERT_TRUE(ai::edit_ai_config((std::filesystem::path(settings.path()) / "Norvel" / "AI").string(),
                                       [&](ai::AiConfig& c) {
                                           c.profiles = {p};
                                           c.nextId = 2;
                                           ai::TaskRoute route;
                                           route.choices = {ai::RouteChoice{"ai-1", base::OptStr()}};
                                           ai::AppRoutes routes;
                                           routes.tasks.insert_or_assign(std::string(kTranslateTask), route);
                                           c.apps.insert_or_assign("calvera", routes);
                                           return ai::ConfigResult<void>();
                                       }));
        TranslatePanelWindow::SetUp();
        if (!app)
            return;
        translate_panel(app->state).ai_send = [url = server.base_url() + std::string(kReplyPath)](
                                                  ai::TranslationRequest request, const std::atomic<bool>& cancel) {
            auto prepared = ai::prepare_translation_request(std::move(request), cancel);
            if (!prepared)
                return tl::expected<std::string, ai::AiRequestError>(tl::make_unexpected(prepared.error()));
            prepared->endpoint.url = url;
            return ai::send_prepared_translation(std::move(*prepared), cancel);
        };
    }
    void TearDown() override
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (translate_ai_worker_busy() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TranslatePanelWindow::TearDown();
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }
    bool form_flag(std::string_view key) const
    {
        const json::Value* v = panel_open() ? app->state.dialog->form.get(key) : nullptr;
        return v && v->as_bool() == true;
    }

    testing_support::TempFolder settings;
    std::optional<std::string> saved_home;
    testing_support::AiProviderStandIn server;
};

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
