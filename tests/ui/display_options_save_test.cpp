// File › Options on a virtual display, a page at a time: the Save, Language, Accessibility, Advanced
// and Agents pages, each setting looked for again after a restart on the same settings folder.

#include "display_options_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace options_fixtures;

// Changes settings through simulated clicks and typing on controls found by id, then checks the
// result in the live session, in the kept settings and in what the frame drew. Where a case calls
// restart(), the same checks run again, so a value passes only if it was stored and then applied
// at start-up. Clicking a checkbox flips it, so the outcome depends on the state it started in,
// and several cases assert that state first. Background work, such as listing voices, is awaited
// by drawing frames in a loop with a time limit.
TEST_F(OptionsPages, SaveRevisionNamesAndEncoderSurviveARestart)
{
    open_options("save");
    click("options:nvRevision.prefix");
    click("options:nvRevision.prefix=1");  // V.
    click("options:nvJbig2Encoder");
    // The spaces around the path are deliberate: the setting read back after the restart must come
    // without them.
    type("  /opt/jbig2/bin/jbig2  ");
    key("Enter");
    // The click flips the box, so it must start checked; otherwise the click would switch AutoSave
    // on and the rest of the case would test the opposite.
    ASSERT_TRUE(widget("options:autoSave")->checked);
    click("options:autoSave");
    EXPECT_FALSE(effective_save_settings(app->state.ui.kept).autoSaveEnabled);
    keep_screenshot(settle(), "options-save");

    restart();
    EXPECT_FALSE(effective_save_settings(app->state.ui.kept).autoSaveEnabled);
    // The kept setting alone would not stop a save, so the session's own flag is checked as well.
    EXPECT_FALSE(app->state.session.autosave);
    // A saved document changed and left alone past the AutoSave delay is not written.
    const std::filesystem::path saved = settings / "kept.docx";
    run("text.insert", json::Value::object({{"text", "First"}}));
    // The document gets a path and a first version on disk before it is changed, so there is a
    // file that AutoSave could overwrite.
    run("file.saveAs", json::Value::object({{"path", saved.string()}}));
    const std::string before = file_text(saved);
    // file_text returns an empty string for a file it cannot open, so without this check two
    // failed reads would compare equal below.
    ASSERT_FALSE(before.empty());
    run("text.insert", json::Value::object({{"text", " and more"}}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3800);
    // Frames keep being drawn during the wait, so work that is driven by frames gets its chance to
    // run; a single long sleep would prove less.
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

// Follows two settings from the page to the session's revision store, first while the program runs
// and then after a restart. The second half turns revisions on again, because the row for storing
// them beside the file takes clicks only while revisions are on.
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
    // Backup was clicked first and must stay on when revisions go off: the two settings are
    // independent.
    const SaveSettings changed = effective_save_settings(app->state.ui.kept);
    EXPECT_FALSE(changed.revisionsEnabled);
    EXPECT_TRUE(changed.backupEnabled);
    keep_screenshot(settle(), "options-save-revisions");
    ASSERT_TRUE(app->state.session.revision_store);
    // The running store already has the new values, so no restart is needed for a change to reach
    // it.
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
    // Choosing where revisions are stored must leave the revisions switch as it was set two clicks
    // earlier.
    EXPECT_TRUE(effective_save_settings(app->state.ui.kept).revisionsEnabled);
}

// Whether text recognition is ready depends on the machine, so the ready texts are checked only
// when the status row says so. The case then points the engine at a path that does not exist, and
// from there the expected texts are the same everywhere.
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
    // Checked without a restart or a refresh: Enter alone makes the page look at the new path.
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
    // Refreshing looks again but keeps the chosen path, so the engine is still reported as not
    // ready.
    EXPECT_FALSE(widget("options:ocrStatus")->checked);
}

// Switches the interface to Arabic and looks for Arabic text on the Options page, in the frame
// after a restart and on the Proofing page.
TEST_F(OptionsPages, LanguageTheInterfaceLanguageSurvivesARestart)
{
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    // The language is looked up by its code, so the case does not depend on where Arabic stands in
    // the list.
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    // The choices in the list are one ahead of the table's indexes: a language at index 3 has the
    // id ending in =4.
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
    // The failure message carries the start of what was drawn, which shows the language the frame
    // really used.
    EXPECT_TRUE(drew("\xD9\x85\xD9\x84\xD9\x81")) << "the File tab in Arabic: " << all.substr(0, 600);
    // The Proofing page's engine and dictionaries in Arabic.
    open_options("proofing");
    keep_screenshot(settle(), "options-proofing-ar");
    EXPECT_TRUE(drew("مسار محرك Hunspell"));
}

TEST_F(OptionsPages, LanguageAmbiguousMarksAndTextRecognitionSurviveARestart)
{
    open_options("language");
    // The mark must start off, since the click below flips it and the checks expect it on.
    ASSERT_FALSE(app->state.session.options.markAmbiguous);
    click("options:markAmbiguous");
    EXPECT_TRUE(app->state.session.options.markAmbiguous);
    click("options:ocrLanguage");
    click("options:ocrLanguage=2");  // English
    click("options:ocrQuality");
    click("options:ocrQuality=1");  // Fast
    click("options:ocrEngine");
    // Typed with a space at each end, which must be gone from the path that recognition receives.
    type(" /opt/tesseract/bin/tesseract ");
    key("Enter");
    keep_screenshot(settle(), "options-language-ocr");

    restart();
    EXPECT_TRUE(app->state.session.options.markAmbiguous);
    // What Text from Image recognises with.
    const ocr::OcrPrefs prefs = ocr_prefs(app->state);
    // The list shows a name, but recognition gets a code: the choice drawn as English arrives here
    // as eng.
    EXPECT_EQ(prefs.language, "eng");
    EXPECT_EQ(prefs.quality, "fast");
    EXPECT_EQ(prefs.engine_path, "/opt/tesseract/bin/tesseract");
    open_options("language");
    EXPECT_TRUE(drew("English"));
    EXPECT_TRUE(drew("Fast"));
}

// Opens and closes the rule lists of two grammar checkers and turns one rule off in each. The
// rules that are off sit in one vector shared by both checkers, so the case also checks that
// neither list nor switch disturbs the other's entries.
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
    // The same header opens and closes its list, and a closed list has no rule widgets at all, so
    // the lookup comes back empty.
    EXPECT_FALSE(widget("options:grammarRule:en.AnA")) << "the list closes again";
    click("options:grammarRules.arabic");
    ASSERT_TRUE(widget("options:grammarRule:ar.ila"));
    const bool arabic = app->state.session.options.grammarArabic;
    // The Arabic checker's starting state is not assumed: its rule rows must be enabled exactly
    // when its switch is on.
    EXPECT_EQ(widget("options:grammarRule:ar.ila")->enabled, arabic);
    // Clicked only when off, because a click on a checker that is already on would turn it off and
    // grey the rule clicked below.
    if (!arabic) {
        click("options:grammarArabic");
        ASSERT_TRUE(app->state.session.options.grammarArabic);
    }
    EXPECT_EQ(app->state.session.options.grammarRulesOff, std::vector<std::string>{"en.AnA"});
    keep_screenshot(settle(), "options-grammar-rules-arabic");
    click("options:grammarRule:ar.ila");
    // en.AnA was turned off first yet comes second, so the vector does not follow the order of the
    // clicks.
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
    // The rate is remembered as it came out, because the exact value depends on the pixel the
    // click landed on; after the restart it is compared with this and not with 1.75.
    const float rate = app->state.session.read_aloud->rate();
    EXPECT_NEAR(rate, 1.75f, 0.2f);
    // std::remainder measures the distance to the nearest multiple, on either side. For a rate of
    // 1.7499 it gives about -0.0001, where std::fmod would give about 0.0499 and fail a rate that
    // is on its step.
    EXPECT_NEAR(std::remainder(rate, 0.05f), 0.0f, 1e-4f) << "the rate keeps to steps of 0.05";
    click("options:readAloud.skipCitations");
    // The voices of the document's languages, listed off the interface thread.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The time limit makes a machine without voices fail at the check below instead of hanging
    // here.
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
    // A rate that is not a number reads as 0, which is far enough from the remembered rate to
    // fail.
    EXPECT_NEAR(status.get("rate")->as_f64().value_or(0), rate, 1e-4) << status.to_compact();
    EXPECT_EQ(status.get("skipCitations")->to_compact(), "false");
}

// Checks overtype by its effect on typed text as well as by its flag, and KeyTips by pressing Alt
// after the restart.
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
    // Inserting leaves the caret after the text, where there would be nothing to replace, so it
    // goes back to the start.
    run("caret.docStart");
    control("ui.focus");
    type("XY");
    const json::Value text = run("document.text");
    // Two typed letters replace two: abcd becomes XYcd, where inserting would give XYabcd. If the
    // reply has no text field, the whole reply is compared and so appears in the failure.
    EXPECT_EQ(text.get("text") ? text.get("text")->str() : text.to_compact(), "XYcd");
    // With KeyTips off, Alt alone shows no badges.
    key("alt");
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
}

TEST_F(OptionsPages, AdvancedRecentCountAndRegionSurviveARestart)
{
    filetab::RecentWorkPrefs recent;
    // The six documents are recorded with times a second apart but never created on disk, so the
    // rows counted below do not depend on the files existing.
    for (int i = 0; i < 6; ++i)
        filetab::record_opened(recent, (settings / ("letter" + std::to_string(i) + ".docx")).string(), 1700000000 + i);
    filetab::set_recent_prefs(app->state.ui, recent);
    restart();
    // Counts rows by asking for ids from 0 upwards until one is missing, so it relies on the ids
    // having no gaps. It closes the File tab again, leaving the window ready for the next step.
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
    // Two Backspaces from the end clear a number of up to two digits, so that the typed 3 stands
    // alone.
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
    // No unit is chosen in this case, so centimetres must follow from the region.
    EXPECT_EQ(engine::effective_units(app->state.session.options, locale), engine::Units::Centimeters);
}

// The command stands inside longer text, so each drawn string is searched for it instead of being
// compared whole.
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
