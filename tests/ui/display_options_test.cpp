// File › Options on a virtual display, a page at a time: each case changes settings with the
// pointer and the keyboard, starts the program again on the same settings folder, and looks for
// the setting and its effect.

#include "chrome_window_fixtures.h"

#include "engine/cmd/file/options_params.h"
#include "engine/executor.h"
#include "proof/personal_dictionary.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace calvera::ui {
namespace {

using OptionsPages = ChromeWindow;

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

TEST_F(OptionsPages, DisplayMarksAndRulerSurviveARestart)
{
    open_options("display");
    EXPECT_FALSE(app->state.session.options.marks.spaces);
    click("options:marks.spaces");
    click("options:view.ruler");
    click("options:printBackgrounds");
    keep_screenshot(settle(), "options-display");
    EXPECT_TRUE(app->state.session.options.marks.spaces);

    restart();
    EXPECT_TRUE(app->state.session.options.marks.spaces);
    EXPECT_FALSE(app->state.session.view.ruler);
    EXPECT_TRUE(setting(app->state.ui, kPrintBackgrounds));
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
    keep_screenshot(settle(), "options-save");

    restart();
    EXPECT_EQ(revision_names(app->state.ui).prefix, "V.");
    EXPECT_EQ(text_setting(app->state.ui, kJbig2EncoderKey), "/opt/jbig2/bin/jbig2");
    open_options("save");
    EXPECT_TRUE(drew("V."));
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
    open_options("accessibility");
    click("options:animations");
    click("options:animations=2");  // Off
    keep_screenshot(settle(), "options-accessibility");
    restart();
    EXPECT_EQ(setting(app->state.ui, kAnimations), "off");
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
