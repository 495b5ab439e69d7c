// File › Options on a virtual display, a page at a time: each case changes settings with the pointer
// and the keyboard, starts the program again on the same settings folder, and looks for the setting
// and its effect.

#include "display_options_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace options_fixtures;

// Exercises the Options window from its page list through to dictionary editing, using the
// pointer, the keyboard and, in places, commands whose replies show the engine's view. The usual
// path is to open a page, change it, check the session and the drawing, restart on the same folder
// and check again. Some state belongs to the process and outlives restart(), namely the spelling
// paths, the personal dictionary and environment variables. Cases that touch it clear it or put it
// back where a later step or case would otherwise see it.
TEST_F(OptionsPages, TheFrameListsTheNinePagesAndHighlightsTheChosenOne)
{
    open_options("dictionary");
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "options-dictionary");
    // Ten texts for nine pages: the first is the window's own title.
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
    // The Mini Toolbar row belongs to the General page, so finding it shows which page was drawn
    // for the unknown key.
    EXPECT_TRUE(widget("options:miniToolbar").has_value());
    for (const WidgetRecord& w : app->state.widgets) {
        // rfind with position 0 matches only at the start of the id, so this picks out the page
        // list's entries and skips the page's own controls.
        if (w.id.rfind("options.nav:", 0) == 0) {
            EXPECT_FALSE(w.checked) << w.id;
        }
    }
    // The close button goes back to the document.
    click("options.close");
    EXPECT_FALSE(app->state.chrome.options.open);
    EXPECT_FALSE(widget("options.nav:general").has_value());
}

// Changes four settings on the General page and follows each to where it is used after a restart:
// the author's name to a new comment, and the dark theme to a pixel of the Options window.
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
    // The session's name is read again on each pass, so the count is right only while Backspace
    // edits the field alone and the name changes on Enter. The size is in bytes, so a name with
    // accented letters gets more Backspaces than it has characters; the extra ones find the field
    // empty.
    for (std::size_t i = 0; i < app->state.session.author.size(); ++i)
        key("Backspace");
    type("Layla Haddad");
    key("Enter");
    keep_screenshot(settle(), "options-general-dark");
    EXPECT_EQ(app->state.session.author, "Layla Haddad");

    restart();
    EXPECT_TRUE(interface_is_dark(app->state));
    // The one click before the restart turned the Mini Toolbar off, which means it starts on.
    EXPECT_FALSE(setting(app->state.ui, kMiniToolbar));
    EXPECT_EQ(theme_preference(app->state.ui).accent, Accent::Blue);
    EXPECT_EQ(app->state.session.author, "Layla Haddad");
    // New comments carry the name.
    run("text.insert", json::Value::object({{"text", "Note"}}));
    // The new comment needs text to attach to, so the inserted word is selected first.
    run("select.all");
    run("review.newComment", json::Value::object({{"text", "Check"}}));
    const json::Value list = run("review.comments");
    EXPECT_NE(list.to_compact().find("Layla Haddad"), std::string::npos) << list.to_compact().substr(0, 400);
    // The frame shows the page last chosen, drawn dark.
    run("ui.options");
    (void)settle();
    EXPECT_TRUE(widget("options:theme").has_value());
    const CapturedFrame frame = settle();
    // Byte offset of the pixel half way down and 40 pixels from the right edge, at four bytes a
    // pixel. In a frame of 1000 by 600 that is (300 * 1000 + 960) * 4 = 1203840.
    const std::size_t at = (static_cast<std::size_t>(frame.height / 2) * frame.width + frame.width - 40) * 4;
    // The check reads three bytes from that offset, so the last of them must lie inside the
    // buffer.
    ASSERT_LT(at + 2, frame.rgba.size());
    // The red, green and blue values together must stay below 300, an average under 100 out of
    // 255.
    EXPECT_LT(frame.rgba[at] + frame.rgba[at + 1] + frame.rgba[at + 2], 3 * 100) << "the Options window is not dark";
}

// Covers three rows of the General page: interface size and window layout, which must take effect
// after a restart, and the default app button, which is made to fail on purpose.
TEST_F(OptionsPages, GeneralInterfaceSizeWindowLayoutAndDefaultApp)
{
    open_options("general");
    EXPECT_TRUE(drew("Installed version: " + std::string(kVersion)));
    click("options:interfaceSize");
    click("options:interfaceSize=7");  // 125%
    EXPECT_EQ(interface_size(app->state.ui), std::optional<std::uint16_t>(125));
    EXPECT_TRUE(drew("125%"));
    // Checked before the click, so that the layout read afterwards can only have come from it.
    EXPECT_FALSE(widget("options:layout=menu")->checked);
    click("options:layout=menu");
    EXPECT_EQ(window_layout(app->state), "menu");
    // No desktop entry is installed where the desktop looks: the registration fails and says so,
    // and nothing of the machine's defaults changes.
    const std::filesystem::path nowhere = settings / "no-desktop-data";
    std::filesystem::create_directories(nowhere);
    // The old values are kept as optionals so that a variable that was not set can be told from
    // one that was set, and each can be put back as it was.
    const auto data_home = base::env::get_utf8("XDG_DATA_HOME");
    const auto data_dirs = base::env::get_utf8("XDG_DATA_DIRS");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", nowhere.string()));
    ASSERT_TRUE(base::env::set("XDG_DATA_DIRS", nowhere.string()));
    click("options:makeDefaultApp");
    // Restored before the next assertion, because a failed ASSERT leaves the case at once and the
    // changed variables would then stay in the process for later cases.
    data_home ? (void)base::env::set("XDG_DATA_HOME", *data_home) : (void)base::env::unset("XDG_DATA_HOME");
    data_dirs ? (void)base::env::set("XDG_DATA_DIRS", *data_dirs) : (void)base::env::unset("XDG_DATA_DIRS");
    ASSERT_TRUE(app->state.status_notice);
    // Only the start of the notice is compared, since the reason after the colon may vary with the
    // machine.
    EXPECT_EQ(app->state.status_notice->rfind("Couldn't make Norvel Calvera the default: ", 0), 0u)
        << *app->state.status_notice;
    keep_screenshot(settle(), "options-general-size-layout");

    restart();
    EXPECT_EQ(interface_size(app->state.ui), std::optional<std::uint16_t>(125));
    // The size takes effect: a point is 1.25 pixels, and the window holds that many fewer points.
    const CapturedFrame scaled = settle();
    ASSERT_GT(app->state.window_size.x, 0);
    // Frame width is in pixels and window size in points, so at 125% a frame of 1250 pixels holds
    // 1000 points. The tolerance leaves room for rounding to whole points.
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
    // Going back to the ribbon needs no restart: the menu bar is gone from the next frame.
    EXPECT_FALSE(any_widget_starting(app->state, "menubar:"));
}

// Changes a formatting mark, the ruler, background printing and the numeral mode, then reads them
// back from the places that hold them: the session's options, its view, the kept settings and
// command replies.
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
    // The ruler starts visible, so the single click before the restart hid it.
    EXPECT_FALSE(app->state.session.view.ruler);
    EXPECT_TRUE(setting(app->state.ui, kPrintBackgrounds));
    EXPECT_EQ(run("view.numeral").get("value")->str(), "hindi");
    open_options("display");
    EXPECT_TRUE(drew("Hindi")) << "the list's face shows the mode in force";
    // Only the tabs mark is sent. The reply must still have spaces on, which shows that a partial
    // marks object changes the marks it names and leaves the others alone.
    const json::Value shown = run("file.options", json::Value::object({{"marks", json::Value::object({{"tabs", false}})}}));
    EXPECT_EQ(shown.get("marks")->get("spaces")->to_compact(), "true");
}

TEST_F(OptionsPages, ProofingSpellingOffSurvivesARestartAndTheStatusBarSaysSo)
{
    open_options("proofing");
    EXPECT_TRUE(widget("options:markGrammar")->enabled);
    click("options:ignoreUppercase");
    click("options:checkSpelling");
    // The grammar row depends on the spelling switch and is greyed in the next frame, with its own
    // value kept.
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

// Sets a dictionary folder and a Hunspell program that does not exist, then checks that a restart
// applies both from the kept settings. The two fields differ: the folder takes effect on Enter,
// while the program waits for its Apply button.
TEST_F(OptionsPages, ProofingEnginePathAndFoundDictionariesSurviveARestart)
{
    const std::filesystem::path folder = settings / "dictionaries";
    std::filesystem::create_directories(folder);
    // The affix file and the word list share a name, and that name gives the entry its language:
    // pl_PL is listed as Polish.
    for (const char* name : {"pl_PL.aff", "pl_PL.dic"})
        std::ofstream(folder / name) << "SET UTF-8\n";
    const std::string polish = "Polish: " + (folder / "pl_PL.dic").string();
    open_options("proofing");
    // Looked for before the folder is set, so that finding the entry later can only be due to the
    // folder.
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
    // The path is kept as typed, but the engine reports no program because nothing exists there.
    EXPECT_EQ(proof::hunspell::hunspell_engine_path(), std::nullopt);
    ASSERT_TRUE(app->state.session.options.detectLanguage);
    click("options:detectLanguage");
    EXPECT_FALSE(app->state.session.options.detectLanguage);
    keep_screenshot(settle(), "options-proofing-engine");

    // These paths outlive restart() within the process; cleared here, they can only come back if
    // the start-up applies the kept settings.
    forget_spelling_configuration();
    restart();
    EXPECT_EQ(proof::hunspell::hunspell_dictionary_folder(), std::optional<std::string>(folder.string()));
    EXPECT_EQ(proof::hunspell::hunspell_engine_path(), std::nullopt) << "the chosen program, not the system's";
    EXPECT_FALSE(app->state.session.options.detectLanguage);
    open_options("proofing");
    EXPECT_TRUE(drew(polish));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The message may arrive some frames after the page opens, so frames are drawn until it shows
    // or 20 seconds have passed.
    while (!drew("Arabic spelling: engine not found") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)settle();
    }
    EXPECT_TRUE(drew("Arabic spelling: engine not found"));
    // Emptied and applied, the setting goes and the usual program is found again.
    click("options:hunspellEngine");
    key("End");
    // The path typed earlier has 25 characters, so 30 Backspaces empty the field with some to
    // spare.
    for (int i = 0; i < 30; ++i)
        key("Backspace");
    click("options:hunspellEngine.apply");
    // Applying an empty field removes the key altogether; an empty string left under it would
    // still count as contained.
    EXPECT_FALSE(app->state.ui.kept.contains(kHunspellEngineKey));
    // Cleared again so that the folder of this case does not carry over to the next one in the
    // process.
    forget_spelling_configuration();
}

// Adds a word and removes it again through the page, checking the drawn list, the dictionary file
// and the command's reply, with a restart after each change.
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
        // The file is opened anew on each call, so the same helper sees it both after the word is
        // added and after it is removed.
        std::ifstream in(settings / proof::kUserDictionaryFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(file_text().find("zorblatte"), std::string::npos);

    restart();
    open_options("dictionary");
    EXPECT_TRUE(drew("zorblatte"));
    // Sent for its reply, which carries the dictionary's words as the engine holds them; the
    // option it sets has no part in this case.
    const json::Value listed = run("file.options", json::Value::object({{"ignoreNumbers", true}}));
    EXPECT_EQ(listed.get("dictionary")->to_compact(), R"(["zorblatte"])");
    click("options:dictionary.remove:zorblatte");
    EXPECT_EQ(file_text().find("zorblatte"), std::string::npos);
    EXPECT_TRUE(drew("Words: 0"));
    // A second restart shows that the removal was stored too and the word does not come back.
    restart();
    EXPECT_EQ(run("file.options", json::Value::object({{"ignoreNumbers", true}})).get("dictionary")->to_compact(), "[]");
}

TEST_F(OptionsPages, ADictionaryImportIsPreviewedBeforeItMergesAndTheListExports)
{
    const std::filesystem::path list = settings / "words.txt";
    // Three lines with one repeated, which the preview must count as 2 new and 1 duplicate.
    std::ofstream(list) << "alpha\nbeta\nalpha\n";
    const std::filesystem::path exported = settings / "exported.txt";
    *app->state.file_dialog_hooks = FileDialogHooks{};
    // The hooks answer in place of the file dialogs, so no dialog has to be worked. Each lambda
    // holds its own copy of the path and does not depend on this function's variables.
    app->state.file_dialog_hooks->open_answer = [list](std::string_view) { return std::optional<std::string>(list.string()); };
    app->state.file_dialog_hooks->save_answer = [exported](std::string_view name) {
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
    // The merge button exists only while a preview is waiting, so its absence shows that the
    // preview was dropped and not just hidden.
    EXPECT_FALSE(widget("options:dictionary.merge"));
    click("options:dictionary.import");
    click("options:dictionary.merge");
    // The repeated alpha is merged once, giving two words from three lines.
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
    // The words go in by command, so that only the editing is done through the page.
    run("file.options", json::Value::object({{"addWords", json::Value::array({json::Value("colour"), json::Value("flavour")})}}));
    open_options("dictionary");
    click("options:dictionary.edit:colour");
    EXPECT_EQ(app->state.chrome.options.new_word, "colour") << "the word goes into the field";
    click("options:dictionary.newWord");
    // The letter joins the word already in the field, turning colour into colours, so the Add
    // button has a changed word to store.
    type("s");
    click("options:dictionary.add");
    const auto words = [&] {
        return run("file.options", json::Value::object({{"ignoreNumbers", true}})).get("dictionary")->to_compact();
    };
    EXPECT_EQ(words(), R"(["colours","flavour"])") << "the edited word replaces the old one";
    // Adding ends the edit; were the old word still remembered, the next word added could replace
    // it.
    EXPECT_FALSE(app->state.chrome.options.editing_word);

    // Removing the word being edited drops the edit and empties the field.
    click("options:dictionary.edit:flavour");
    // The edit must really be under way, or the empty field checked below would prove nothing.
    ASSERT_EQ(app->state.chrome.options.editing_word, std::optional<std::string>("flavour"));
    click("options:dictionary.remove:flavour");
    EXPECT_FALSE(app->state.chrome.options.editing_word);
    EXPECT_EQ(app->state.chrome.options.new_word, "");
    EXPECT_EQ(words(), R"(["colours"])");
}

}
}
