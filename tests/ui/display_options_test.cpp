// File › Options on a virtual display, a page at a time: each case changes settings with the
// pointer and the keyboard, starts the program again on the same settings folder, and looks for
// the setting and its effect.

#include "chrome_window_fixtures.h"

#include "base/env.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/executor.h"
#include "engine/options.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/session.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/personal_dictionary.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/filetab/recent_store.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/state/save_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace calvera::ui {
namespace {

using OptionsPages = ChromeWindow;

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool any_widget_starting(const AppState& state, std::string_view prefix)
{
    return std::any_of(state.widgets.begin(), state.widgets.end(),
                       [&](const WidgetRecord& w) { return w.id.rfind(prefix, 0) == 0; });
}

// The spelling programs and folders are the process's; a restart in the same process must not
// find them still set, or the replay would go unchecked.
void forget_spelling_configuration()
{
    proof::hunspell::set_hunspell_executable_path(std::nullopt);
    proof::hunspell::set_hunspell_dictionary_folder(std::nullopt);
}

TEST_F(OptionsPages, TheFrameListsTheNinePagesAndHighlightsTheChosenOne)
{
    open_options("dictionary");
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "options-dictionary");
    for (std::string_view title : {"Options", "General", "Display", "Proofing", "Custom dictionary", "Save", "Language",
                                   "Accessibility", "Advanced", "Agents"})
        EXPECT_TRUE(drew(title)) << title;
    const auto current = widget("options.nav:dictionary");
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->checked);
    EXPECT_FALSE(widget("options.nav:general")->checked);
    // A key of the wrong case shows the General page with nothing highlighted.
    app->state.ui.kept.set("optionsPane", json::Value("Dictionary"));
    (void)settle();
    EXPECT_TRUE(widget("options:miniToolbar").has_value());
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id.rfind("options.nav:", 0) == 0) {
            EXPECT_FALSE(w.checked) << w.id;
        }
    }
    // The close button goes back to the document.
    click("options.close");
    EXPECT_FALSE(app->state.chrome.options.open);
    EXPECT_FALSE(widget("options.nav:general").has_value());
}

TEST_F(OptionsPages, GeneralThemeMiniToolbarAndAuthorSurviveARestart)
{
    open_options("general");
    click("options:theme");
    click("options:theme=1");  // Dark
    EXPECT_TRUE(interface_is_dark(app->state));
    click("options:accent");
    click("options:accent=1");  // Blue
    click("options:miniToolbar");
    click("options:author");
    key("End");
    for (std::size_t i = 0; i < app->state.session.author.size(); ++i)
        key("Backspace");
    type("Layla Haddad");
    key("Enter");
    keep_screenshot(settle(), "options-general-dark");
    EXPECT_EQ(app->state.session.author, "Layla Haddad");

    restart();
    EXPECT_TRUE(interface_is_dark(app->state));
    EXPECT_FALSE(setting(app->state.ui, kMiniToolbar));
    EXPECT_EQ(theme_preference(app->state.ui).accent, Accent::Blue);
    EXPECT_EQ(app->state.session.author, "Layla Haddad");
    // New comments carry the name.
    run("text.insert", json::Value::object({{"text", "Note"}}));
    run("select.all");
    run("review.newComment", json::Value::object({{"text", "Check"}}));
    const json::Value list = run("review.comments");
    EXPECT_NE(list.to_compact().find("Layla Haddad"), std::string::npos) << list.to_compact().substr(0, 400);
    // The frame shows the page last chosen, drawn dark.
    run("ui.options");
    (void)settle();
    EXPECT_TRUE(widget("options:theme").has_value());
    const CapturedFrame frame = settle();
    const std::size_t at = (static_cast<std::size_t>(frame.height / 2) * frame.width + frame.width - 40) * 4;
    ASSERT_LT(at + 2, frame.rgba.size());
    EXPECT_LT(frame.rgba[at] + frame.rgba[at + 1] + frame.rgba[at + 2], 3 * 100) << "the Options window is not dark";
}

TEST_F(OptionsPages, GeneralInterfaceSizeWindowLayoutAndDefaultApp)
{
    open_options("general");
    EXPECT_TRUE(drew("Installed version: " + std::string(kVersion)));
    click("options:interfaceSize");
    click("options:interfaceSize=7");  // 125%
    EXPECT_EQ(interface_size(app->state.ui), std::optional<std::uint16_t>(125));
    EXPECT_TRUE(drew("125%"));
    EXPECT_FALSE(widget("options:layout=menu")->checked);
    click("options:layout=menu");
    EXPECT_EQ(window_layout(app->state), "menu");
    // No desktop entry is installed where the desktop looks: the registration fails and says so,
    // and nothing of the machine's defaults changes.
    const std::filesystem::path nowhere = settings / "no-desktop-data";
    std::filesystem::create_directories(nowhere);
    const auto data_home = base::env::get_utf8("XDG_DATA_HOME");
    const auto data_dirs = base::env::get_utf8("XDG_DATA_DIRS");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", nowhere.string()));
    ASSERT_TRUE(base::env::set("XDG_DATA_DIRS", nowhere.string()));
    click("options:makeDefaultApp");
    data_home ? (void)base::env::set("XDG_DATA_HOME", *data_home) : (void)base::env::unset("XDG_DATA_HOME");
    data_dirs ? (void)base::env::set("XDG_DATA_DIRS", *data_dirs) : (void)base::env::unset("XDG_DATA_DIRS");
    ASSERT_TRUE(app->state.status_notice);
    EXPECT_EQ(app->state.status_notice->rfind("Couldn't make Norvel Calvera the default: ", 0), 0u)
        << *app->state.status_notice;
    keep_screenshot(settle(), "options-general-size-layout");

    restart();
    EXPECT_EQ(interface_size(app->state.ui), std::optional<std::uint16_t>(125));
    // The size takes effect: a point is 1.25 pixels, and the window holds that many fewer points.
    const CapturedFrame scaled = settle();
    ASSERT_GT(app->state.window_size.x, 0);
    EXPECT_NEAR(static_cast<float>(scaled.width) / app->state.window_size.x, 1.25f, 0.01f);
    EXPECT_NEAR(static_cast<float>(scaled.height) / app->state.window_size.y, 1.25f, 0.01f);
    keep_screenshot(scaled, "interface-size-125");
    EXPECT_EQ(window_layout(app->state), "menu");
    EXPECT_TRUE(any_widget_starting(app->state, "menubar:")) << "the menu bar takes the ribbon's place";
    open_options("general");
    EXPECT_TRUE(drew("125%"));
    EXPECT_TRUE(widget("options:layout=menu")->checked);
    // Back to the ribbon from the same row.
    click("options:layout=workspace");
    EXPECT_EQ(window_layout(app->state), "workspace");
    (void)settle();
    EXPECT_FALSE(any_widget_starting(app->state, "menubar:"));
}

TEST_F(OptionsPages, DisplayMarksAndRulerSurviveARestart)
{
    open_options("display");
    EXPECT_FALSE(app->state.session.options.marks.spaces);
    click("options:marks.spaces");
    click("options:view.ruler");
    click("options:printBackgrounds");
    click("options:numerals");
    click("options:numerals=2");  // Hindi
    keep_screenshot(settle(), "options-display");
    EXPECT_TRUE(app->state.session.options.marks.spaces);
    EXPECT_EQ(app->state.session.view.numeral, "hindi");

    restart();
    EXPECT_TRUE(app->state.session.options.marks.spaces);
    EXPECT_FALSE(app->state.session.view.ruler);
    EXPECT_TRUE(setting(app->state.ui, kPrintBackgrounds));
    EXPECT_EQ(run("view.numeral").get("value")->str(), "hindi");
    open_options("display");
    EXPECT_TRUE(drew("Hindi")) << "the list's face shows the mode in force";
    const json::Value shown = run("file.options", json::Value::object({{"marks", json::Value::object({{"tabs", false}})}}));
    EXPECT_EQ(shown.get("marks")->get("spaces")->to_compact(), "true");
}

TEST_F(OptionsPages, ProofingSpellingOffSurvivesARestartAndTheStatusBarSaysSo)
{
    open_options("proofing");
    EXPECT_TRUE(widget("options:markGrammar")->enabled);
    click("options:ignoreUppercase");
    click("options:checkSpelling");
    EXPECT_FALSE(widget("options:markGrammar")->enabled) << "grammar stays greyed while spelling is off";
    keep_screenshot(settle(), "options-proofing");
    // A greyed checkbox cannot be toggled.
    const bool grammar = app->state.session.options.markGrammar;
    click("options:markGrammar");
    EXPECT_EQ(app->state.session.options.markGrammar, grammar);

    restart();
    EXPECT_FALSE(app->state.session.view.proofing);
    EXPECT_FALSE(app->state.session.options.ignoreUppercase);
    EXPECT_TRUE(drew("Spelling: off"));
}

TEST_F(OptionsPages, ProofingEnginePathAndFoundDictionariesSurviveARestart)
{
    const std::filesystem::path folder = settings / "dictionaries";
    std::filesystem::create_directories(folder);
    for (const char* name : {"pl_PL.aff", "pl_PL.dic"})
        std::ofstream(folder / name) << "SET UTF-8\n";
    const std::string polish = "Polish: " + (folder / "pl_PL.dic").string();
    open_options("proofing");
    EXPECT_FALSE(drew(polish));
    click("options:dictionariesFolder");
    type(folder.string());
    key("Enter");
    (void)settle();
    EXPECT_TRUE(drew(polish)) << "the list follows the folder";
    // A program that is not there: the Arabic engine cannot start.
    click("options:hunspellEngine");
    type("/nonexistent/bin/hunspell");
    key("Enter");
    EXPECT_EQ(text_setting(app->state.ui, kHunspellEngineKey), "") << "Enter does not apply the engine path";
    click("options:hunspellEngine.apply");
    EXPECT_EQ(text_setting(app->state.ui, kHunspellEngineKey), "/nonexistent/bin/hunspell");
    EXPECT_EQ(proof::hunspell::hunspell_engine_path(), std::nullopt);
    ASSERT_TRUE(app->state.session.options.detectLanguage);
    click("options:detectLanguage");
    EXPECT_FALSE(app->state.session.options.detectLanguage);
    keep_screenshot(settle(), "options-proofing-engine");

    forget_spelling_configuration();
    restart();
    EXPECT_EQ(proof::hunspell::hunspell_dictionary_folder(), std::optional<std::string>(folder.string()));
    EXPECT_EQ(proof::hunspell::hunspell_engine_path(), std::nullopt) << "the chosen program, not the system's";
    EXPECT_FALSE(app->state.session.options.detectLanguage);
    open_options("proofing");
    EXPECT_TRUE(drew(polish));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!drew("Arabic spelling: engine not found") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)settle();
    }
    EXPECT_TRUE(drew("Arabic spelling: engine not found"));
    // Emptied and applied, the setting goes and the usual program is found again.
    click("options:hunspellEngine");
    key("End");
    for (int i = 0; i < 30; ++i)
        key("Backspace");
    click("options:hunspellEngine.apply");
    EXPECT_FALSE(app->state.ui.kept.contains(kHunspellEngineKey));
    forget_spelling_configuration();
}

TEST_F(OptionsPages, CustomDictionaryWordsSurviveARestart)
{
    open_options("dictionary");
    EXPECT_TRUE(drew("Words: 0"));
    click("options:dictionary.newWord");
    type("Zorblatte");
    click("options:dictionary.add");
    // The dictionary keeps its words in lower case, so they match at any case.
    EXPECT_TRUE(drew("Words: 1"));
    EXPECT_TRUE(drew("zorblatte"));
    keep_screenshot(settle(), "options-dictionary-word");
    // Written to the dictionary file at once, which the next start reads.
    const auto file_text = [&] {
        std::ifstream in(settings / proof::kUserDictionaryFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(file_text().find("zorblatte"), std::string::npos);

    restart();
    open_options("dictionary");
    EXPECT_TRUE(drew("zorblatte"));
    const json::Value listed = run("file.options", json::Value::object({{"ignoreNumbers", true}}));
    EXPECT_EQ(listed.get("dictionary")->to_compact(), R"(["zorblatte"])");
    click("options:dictionary.remove:zorblatte");
    EXPECT_EQ(file_text().find("zorblatte"), std::string::npos);
    EXPECT_TRUE(drew("Words: 0"));
    restart();
    EXPECT_EQ(run("file.options", json::Value::object({{"ignoreNumbers", true}})).get("dictionary")->to_compact(), "[]");
}

TEST_F(OptionsPages, ADictionaryImportIsPreviewedBeforeItMergesAndTheListExports)
{
    const std::filesystem::path list = settings / "words.txt";
    std::ofstream(list) << "alpha\nbeta\nalpha\n";
    const std::filesystem::path exported = settings / "exported.txt";
    app->state.file_dialog_hooks = FileDialogHooks{};
    app->state.file_dialog_hooks.open_answer = [list](std::string_view) { return std::optional<std::string>(list.string()); };
    app->state.file_dialog_hooks.save_answer = [exported](std::string_view name) {
        EXPECT_EQ(name, "custom-dictionary.txt");
        return std::optional<std::string>(exported.string());
    };
    open_options("dictionary");
    click("options:dictionary.import");
    EXPECT_TRUE(drew("2 new, 1 duplicate, 0 invalid")) << "the preview counts the file's words";
    EXPECT_TRUE(drew("Words: 0")) << "nothing is merged yet";
    keep_screenshot(settle(), "options-dictionary-import");
    // Leaving the page drops the preview.
    open_options("proofing");
    open_options("dictionary");
    EXPECT_FALSE(widget("options:dictionary.merge"));
    click("options:dictionary.import");
    click("options:dictionary.merge");
    EXPECT_TRUE(drew("Words: 2"));
    EXPECT_FALSE(widget("options:dictionary.merge"));
    click("options:dictionary.export");
    EXPECT_NE(file_text(exported).find("beta"), std::string::npos) << file_text(exported);

    restart();
    EXPECT_EQ(run("file.options", json::Value::object({{"ignoreNumbers", true}})).get("dictionary")->to_compact(),
              R"(["alpha","beta"])");
    // The personal dictionary is the process's: the next case must find it as empty as this one did.
    run("file.options", json::Value::object({{"removeWords", json::Value::array({json::Value("alpha"), json::Value("beta")})}}));
}

TEST_F(OptionsPages, EditingADictionaryWordReplacesItAndRemovingItEndsTheEdit)
{
    run("file.options", json::Value::object({{"addWords", json::Value::array({json::Value("colour"), json::Value("flavour")})}}));
    open_options("dictionary");
    click("options:dictionary.edit:colour");
    EXPECT_EQ(app->state.chrome.options.new_word, "colour") << "the word goes into the field";
    click("options:dictionary.newWord");
    type("s");
    click("options:dictionary.add");
    const auto words = [&] {
        return run("file.options", json::Value::object({{"ignoreNumbers", true}})).get("dictionary")->to_compact();
    };
    EXPECT_EQ(words(), R"(["colours","flavour"])") << "the edited word replaces the old one";
    EXPECT_FALSE(app->state.chrome.options.editing_word);

    // Removing the word being edited drops the edit and empties the field.
    click("options:dictionary.edit:flavour");
    ASSERT_EQ(app->state.chrome.options.editing_word, std::optional<std::string>("flavour"));
    click("options:dictionary.remove:flavour");
    EXPECT_FALSE(app->state.chrome.options.editing_word);
    EXPECT_EQ(app->state.chrome.options.new_word, "");
    EXPECT_EQ(words(), R"(["colours"])");
}

TEST_F(OptionsPages, SaveRevisionNamesAndEncoderSurviveARestart)
{
    open_options("save");
    click("options:nvRevision.prefix");
    click("options:nvRevision.prefix=1");  // V.
    click("options:nvJbig2Encoder");
    type("  /opt/jbig2/bin/jbig2  ");
    key("Enter");
    ASSERT_TRUE(widget("options:autoSave")->checked);
    click("options:autoSave");
    EXPECT_FALSE(effective_save_settings(app->state.ui.kept).autoSaveEnabled);
    keep_screenshot(settle(), "options-save");

    restart();
    EXPECT_FALSE(effective_save_settings(app->state.ui.kept).autoSaveEnabled);
    EXPECT_FALSE(app->state.session.autosave);
    // A saved document changed and left alone past the AutoSave delay is not written.
    const std::filesystem::path saved = settings / "kept.docx";
    run("text.insert", json::Value::object({{"text", "First"}}));
    run("file.saveAs", json::Value::object({{"path", saved.string()}}));
    const std::string before = file_text(saved);
    ASSERT_FALSE(before.empty());
    run("text.insert", json::Value::object({{"text", " and more"}}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3800);
    while (std::chrono::steady_clock::now() < until) {
        (void)settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(file_text(saved), before) << "AutoSave is off";
    EXPECT_EQ(revision_names(app->state.ui).prefix, "V.");
    EXPECT_EQ(text_setting(app->state.ui, kJbig2EncoderKey), "/opt/jbig2/bin/jbig2");
    open_options("save");
    EXPECT_TRUE(drew("V."));
}

TEST_F(OptionsPages, SaveTheSavedRevisionRowsSurviveARestartAndReachTheRevisionStore)
{
    open_options("save");
    ASSERT_TRUE(widget("options:revisionsEnabled"));
    EXPECT_TRUE(widget("options:revisionsEnabled")->checked);
    EXPECT_TRUE(widget("options:besideFile")->enabled);
    EXPECT_FALSE(widget("options:backupEnabled")->checked);
    click("options:backupEnabled");
    click("options:revisionsEnabled");
    (void)settle();
    // Without revisions there is nowhere to store them.
    EXPECT_FALSE(widget("options:besideFile")->enabled);
    const SaveSettings changed = effective_save_settings(app->state.ui.kept);
    EXPECT_FALSE(changed.revisionsEnabled);
    EXPECT_TRUE(changed.backupEnabled);
    keep_screenshot(settle(), "options-save-revisions");
    ASSERT_TRUE(app->state.session.revision_store);
    EXPECT_FALSE(app->state.session.revision_store->settings().revisionsEnabled);
    EXPECT_TRUE(app->state.session.revision_store->settings().backupEnabled);

    restart();
    EXPECT_FALSE(effective_save_settings(app->state.ui.kept).revisionsEnabled);
    EXPECT_TRUE(effective_save_settings(app->state.ui.kept).backupEnabled);
    open_options("save");
    click("options:revisionsEnabled");
    (void)settle();
    ASSERT_TRUE(widget("options:besideFile")->enabled);
    click("options:besideFile");
    EXPECT_TRUE(effective_save_settings(app->state.ui.kept).besideFile);
    EXPECT_TRUE(effective_save_settings(app->state.ui.kept).revisionsEnabled);
}

TEST_F(OptionsPages, LanguageSaysWhetherTextRecognitionIsReady)
{
    open_options("language");
    ASSERT_TRUE(widget("options:ocrStatus"));
    // The system's Tesseract with its Arabic and English data, where the machine has them.
    if (widget("options:ocrStatus")->checked) {
        EXPECT_TRUE(drew("Ready to recognise printed text."));
        EXPECT_TRUE(widget("options:ocrPacks"));
    }
    // An engine path that leads nowhere is told at once.
    click("options:ocrEngine");
    type("/nonexistent/tesseract");
    key("Enter");
    (void)settle();
    EXPECT_FALSE(widget("options:ocrStatus")->checked);
    EXPECT_TRUE(drew("The OCR engine is missing. Get language packs to set up Tesseract 5 and the selected languages."));
    EXPECT_TRUE(drew("Not installed"));
    keep_screenshot(settle(), "options-language-ocr-status");
    // Another language stops whatever download there was and says so.
    click("options:ocrLanguage");
    click("options:ocrLanguage=2");
    (void)settle();
    EXPECT_TRUE(drew("Text recognition cancelled."));
    click("options:ocrRefresh");
    (void)settle();
    EXPECT_FALSE(widget("options:ocrStatus")->checked);
}

TEST_F(OptionsPages, LanguageTheInterfaceLanguageSurvivesARestart)
{
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    click("options:language=" + std::to_string(arabic - languages.begin() + 1));
    EXPECT_EQ(app->state.interface_language, "ar");
    keep_screenshot(settle(), "options-language-ar");
    EXPECT_TRUE(drew("\xD8\xAE\xD9\x8A\xD8\xA7\xD8\xB1\xD8\xA7\xD8\xAA")) << "Options in Arabic";

    restart();
    EXPECT_EQ(app->state.interface_language, "ar");
    const std::vector<std::string> texts = drawn();
    std::string all;
    for (const std::string& t : texts)
        all += t + "|";
    EXPECT_TRUE(drew("\xD9\x85\xD9\x84\xD9\x81")) << "the File tab in Arabic: " << all.substr(0, 600);
    // The Proofing page's engine and dictionaries in Arabic.
    open_options("proofing");
    keep_screenshot(settle(), "options-proofing-ar");
    EXPECT_TRUE(drew("مسار محرك Hunspell"));
}

TEST_F(OptionsPages, LanguageAmbiguousMarksAndTextRecognitionSurviveARestart)
{
    open_options("language");
    ASSERT_FALSE(app->state.session.options.markAmbiguous);
    click("options:markAmbiguous");
    EXPECT_TRUE(app->state.session.options.markAmbiguous);
    click("options:ocrLanguage");
    click("options:ocrLanguage=2");  // English
    click("options:ocrQuality");
    click("options:ocrQuality=1");  // Fast
    click("options:ocrEngine");
    type(" /opt/tesseract/bin/tesseract ");
    key("Enter");
    keep_screenshot(settle(), "options-language-ocr");

    restart();
    EXPECT_TRUE(app->state.session.options.markAmbiguous);
    // What Text from Image recognises with.
    const ocr::OcrPrefs prefs = ocr_prefs(app->state);
    EXPECT_EQ(prefs.language, "eng");
    EXPECT_EQ(prefs.quality, "fast");
    EXPECT_EQ(prefs.engine_path, "/opt/tesseract/bin/tesseract");
    open_options("language");
    EXPECT_TRUE(drew("English"));
    EXPECT_TRUE(drew("Fast"));
}

TEST_F(OptionsPages, LanguageEachGrammarCheckerListsItsRulesAndARuleTurnsOff)
{
    open_options("language");
    EXPECT_FALSE(widget("options:grammarRule:en.AnA")) << "the lists start closed";
    click("options:grammarRules.english");
    ASSERT_TRUE(widget("options:grammarRule:en.AnA"));
    EXPECT_TRUE(widget("options:grammarRule:en.AnA")->checked);
    EXPECT_FALSE(widget("options:grammarRule:ar.ila")) << "the English list holds English rules only";
    click("options:grammarRule:en.AnA");
    const std::vector<std::string>& off = app->state.session.options.grammarRulesOff;
    EXPECT_EQ(off, std::vector<std::string>{"en.AnA"});
    EXPECT_FALSE(widget("options:grammarRule:en.AnA")->checked);
    keep_screenshot(settle(), "options-grammar-rules");

    // The Arabic checker's switch leaves the rules alone; its rules follow it greyed while it is off.
    click("options:grammarRules.english");
    EXPECT_FALSE(widget("options:grammarRule:en.AnA")) << "the list closes again";
    click("options:grammarRules.arabic");
    ASSERT_TRUE(widget("options:grammarRule:ar.ila"));
    const bool arabic = app->state.session.options.grammarArabic;
    EXPECT_EQ(widget("options:grammarRule:ar.ila")->enabled, arabic);
    if (!arabic) {
        click("options:grammarArabic");
        ASSERT_TRUE(app->state.session.options.grammarArabic);
    }
    EXPECT_EQ(app->state.session.options.grammarRulesOff, std::vector<std::string>{"en.AnA"});
    keep_screenshot(settle(), "options-grammar-rules-arabic");
    click("options:grammarRule:ar.ila");
    EXPECT_EQ(app->state.session.options.grammarRulesOff, (std::vector<std::string>{"ar.ila", "en.AnA"}))
        << "every rule's setting goes at once, in the table's order";
}

TEST_F(OptionsPages, AccessibilityAnimationEffectsSurviveARestart)
{
    run("text.insert", json::Value::object({{"text", "Reading aloud"}}));
    open_options("accessibility");
    click("options:animations");
    click("options:animations=2");  // Off
    // The middle of the slider is half way from 0.5 to 3.
    click("options:readAloud.speed");
    ASSERT_TRUE(app->state.session.read_aloud);
    const float rate = app->state.session.read_aloud->rate();
    EXPECT_NEAR(rate, 1.75f, 0.2f);
    EXPECT_NEAR(std::remainder(rate, 0.05f), 0.0f, 1e-4f) << "the rate keeps to steps of 0.05";
    click("options:readAloud.skipCitations");
    // The voices of the document's languages, listed off the interface thread.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!any_widget_starting(app->state, "readAloud.voice:") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)settle();
    }
    EXPECT_TRUE(any_widget_starting(app->state, "readAloud.voice:"));
    keep_screenshot(settle(), "options-accessibility");
    restart();
    EXPECT_EQ(setting(app->state.ui, kAnimations), "off");
    // Read Aloud's own report holds both.
    const json::Value status = run("readAloud.status");
    EXPECT_NEAR(status.get("rate")->as_f64().value_or(0), rate, 1e-4) << status.to_compact();
    EXPECT_EQ(status.get("skipCitations")->to_compact(), "false");
}

TEST_F(OptionsPages, AdvancedOvertypeSurvivesARestartAndTypingReplaces)
{
    open_options("advanced");
    click("options:overtype");
    click("options:keytipsEnabled");
    keep_screenshot(settle(), "options-advanced");
    EXPECT_TRUE(app->state.session.options.overtype);

    restart();
    EXPECT_TRUE(app->state.session.options.overtype);
    EXPECT_FALSE(setting(app->state.ui, kKeytipsEnabled));
    run("text.insert", json::Value::object({{"text", "abcd"}}));
    run("caret.docStart");
    control("ui.focus");
    type("XY");
    const json::Value text = run("document.text");
    EXPECT_EQ(text.get("text") ? text.get("text")->str() : text.to_compact(), "XYcd");
    // With KeyTips off, Alt alone shows no badges.
    key("alt");
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
}

TEST_F(OptionsPages, AdvancedRecentCountAndRegionSurviveARestart)
{
    filetab::RecentWorkPrefs recent;
    for (int i = 0; i < 6; ++i)
        filetab::record_opened(recent, (settings / ("letter" + std::to_string(i) + ".docx")).string(), 1700000000 + i);
    filetab::set_recent_prefs(app->state.ui, recent);
    restart();
    const auto listed = [&] {
        run("ui.backstage", json::Value::object({{"value", true}, {"page", "open"}}));
        (void)settle();
        std::size_t rows = 0;
        while (widget("filetab.recent." + std::to_string(rows)))
            ++rows;
        run("ui.backstage", json::Value::object({{"value", false}}));
        return rows;
    };
    EXPECT_EQ(listed(), 6u);

    open_options("advanced");
    click("options:recentCount");
    key("End");
    key("Backspace");
    key("Backspace");
    type("3");
    key("Enter");
    EXPECT_EQ(recent_count(app->state.ui), 3u);
    click("options:region");
    click("options:region=10");  // de-DE
    EXPECT_EQ(app->state.session.options.region, "de-DE");
    keep_screenshot(settle(), "options-advanced-display");

    restart();
    EXPECT_EQ(recent_count(app->state.ui), 3u);
    EXPECT_EQ(listed(), 3u) << "the File tab lists as many as chosen";
    const engine::Locale locale = engine::session_locale(app->state.session);
    EXPECT_EQ(locale.region, "DE");
    EXPECT_EQ(engine::effective_units(app->state.session.options, locale), engine::Units::Centimeters);
}

TEST_F(OptionsPages, AgentsNamesTheTwoWaysIn)
{
    open_options("agents");
    keep_screenshot(settle(), "options-agents");
    const std::vector<std::string> texts = drawn();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("calvera-cli mcp") != std::string::npos; }));
}

}
}
