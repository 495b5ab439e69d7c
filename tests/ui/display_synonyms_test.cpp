// Synonyms in the window's own frames: a secondary click on an English or an Arabic word offers
// the thesaurus's words in a "Synonyms" submenu, and a choice replaces the word keeping its
// formatting; the Thesaurus pane lists the same words, a click replacing, and mirrors in Arabic.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/shell/control_dispatch.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Drives the synonyms menu and the Thesaurus pane through the frames of a window running in
// process. The helpers type text, set the caret or the selection in the first body paragraph, then
// call settle() so that a fresh frame reflects the change before a widget is looked up. Offsets
// count UTF-8 bytes, so an Arabic letter takes two. The tests then click an entry by its id, which
// ends in the offered word, and read the result back from the document rather than from the
// screen. The latest frame stays in last for the screenshots.
class SynonymsWindow : public RibbonInProcess {
protected:
    void click(std::string_view id) { last = click_widget(id); }
    // The focus is asked for first so that the text goes into the document and not to a widget
    // clicked earlier.
    void write(std::string_view text)
    {
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", text}}));
        last = settle();
    }
    // Moves the caret through the engine's own command, then settles, because open_synonyms_at
    // reads the caret's drawn position from the canvas and needs it to belong to the new offset.
    void place(std::uint64_t off)
    {
        const doc::Pos pos{doc::StoryRef::body(), {0}, off};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})));
        last = settle();
    }
    // Sets the selection on the session directly, with no command and no range check, so callers
    // must pass offsets that exist. The end is exclusive: 2 to 7 in "A happy day." covers just
    // "happy".
    void select(std::uint64_t from, std::uint64_t to)
    {
        app->state.session.selection = engine::Selection{doc::Pos{doc::StoryRef::body(), {0}, from},
                                                         doc::Pos{doc::StoryRef::body(), {0}, to}};
        last = settle();
    }
    // Opens the context menu at the caret, then its Synonyms submenu.
    void open_synonyms_at(std::uint64_t off)
    {
        place(off);
        ASSERT_TRUE(app->state.canvas->caret);
        const CanvasCaret caret = *app->state.canvas->caret;
        // The click lands one unit right of the caret and halfway down its length, so it hits the
        // line of text at the word the caret stands in.
        control("ui.click", json::Value::object({{"x", caret.top.x + 1}, {"y", caret.top.y + caret.length / 2},
                                                 {"button", "right"}}));
        last = settle();
        const auto menu = widget("menu:Synonyms");
        ASSERT_TRUE(menu) << "no Synonyms entry in the menu";
        // The pointer only moves onto the entry; hovering is enough to open the submenu.
        control("ui.move", json::Value::object({{"x", centre(menu->rect).x}, {"y", centre(menu->rect).y}}));
        // The submenu may need several frames to appear, so up to six more are drawn, stopping as
        // soon as its thesaurus entry is there. The assertion after the loop reports the case
        // where it is not.
        for (int i = 0; i < 6 && !widget("menu:review.thesaurus"); ++i)
            last = settle();
        ASSERT_TRUE(widget("menu:review.thesaurus")) << "the Synonyms submenu did not open";
    }
    // A failed command gives an empty string, so a comparison with the expected text fails in the
    // ordinary way.
    std::string document_text()
    {
        const auto text = engine::execute(app->state.session, "document.text", json::Value::object());
        return text ? std::string(*text->get("text")->as_string()) : std::string();
    }
    CapturedFrame last;
};

TEST_F(SynonymsWindow, TheSubmenuReplacesAnEnglishWordKeepingItsFormatting)
{
    write("A happy day.");
    // "happy" takes bytes 2 to 6, so the selection ends at 7, before the space. Only this word
    // becomes bold, which lets the later check tell its formatting from that of its neighbours.
    select(2, 7);
    ASSERT_TRUE(dispatch_command(app->state, "format.bold", json::Value::object()));
    // Offset 4 stands inside the word, between "ha" and "ppy", so the whole word has to be found
    // around the caret.
    open_synonyms_at(4);
    // A missing word doesn't stop the loop, so one run reports each word that is absent.
    for (const char* word : {"glad", "cheerful", "content", "pleased"})
        EXPECT_TRUE(widget(std::string("menu:synonym:") + word)) << word;
    keep_screenshot(last, "context-menu-synonyms.png");
    click("menu:synonym:glad");
    EXPECT_EQ(document_text(), "A glad day.");
    // "glad" is one letter shorter than "happy", so the range now ends at 6; ending at 7 would
    // take in the space, which was not made bold.
    select(2, 6);
    EXPECT_TRUE(bold_at_selection()) << "the bold of the replaced word was kept";
    EXPECT_FALSE(widget("menu:synonym:glad")) << "the menu closed";
}

TEST_F(SynonymsWindow, AnArabicWordGetsItsSynonymsWithTheArticle)
{
    const std::string text = "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 "
                             "\u0627\u0644\u0645\u062f\u0631\u0633\u0629.";  // ذهب الطالب إلى المدرسة.
    write(text);
    // find gives a byte offset, as the caret and selection need. The first word takes 6 bytes and
    // the space one, so this word starts at 7, and its six letters end at 19.
    const std::size_t word = text.find("\u0627\u0644\u0637");
    const std::size_t word_end = text.find(' ', word);
    select(word, word_end);
    ASSERT_TRUE(dispatch_command(app->state, "format.bold", json::Value::object()));
    // Four bytes are two Arabic letters, so the caret stands just after the article, still inside
    // the word.
    open_synonyms_at(word + 4);
    // The expected entry carries the article because the word in the text does.
    const std::string pupil = "\u0627\u0644\u062a\u0644\u0645\u064a\u0630";  // التلميذ
    ASSERT_TRUE(widget("menu:synonym:" + pupil));
    keep_screenshot(last, "context-menu-synonyms-ar.png");
    click("menu:synonym:" + pupil);
    EXPECT_EQ(document_text(), "\u0630\u0647\u0628 " + pupil + " \u0625\u0644\u0649 \u0627\u0644\u0645\u062f\u0631\u0633\u0629.");
    // The new word has seven letters, 14 bytes, so its range is 7 to 21, not the old 7 to 19.
    select(word, word + pupil.size());
    EXPECT_TRUE(bold_at_selection()) << "the bold of the replaced Arabic word was kept";
}

TEST_F(SynonymsWindow, TheThesaurusPaneListsAndReplacesAndMirrorsInArabic)
{
    write("A quick note.");
    place(3);
    ASSERT_TRUE(dispatch_command(app->state, "review.thesaurus", json::Value::object()));
    last = settle();
    ASSERT_TRUE(widget("pane:thesaurus_pane")) << "review.thesaurus without a word opens the pane";
    EXPECT_TRUE(widget("thesaurus.word:quick"));
    ASSERT_TRUE(widget("thesaurus.entry:rapid"));
    keep_screenshot(last, "thesaurus-pane-en.png");
    click("thesaurus.entry:rapid");
    EXPECT_EQ(document_text(), "A rapid note.");
    // With the word gone from under the caret the list follows the new word.
    last = settle();
    EXPECT_TRUE(widget("thesaurus.word:rapid"));

    // A word the thesaurus does not know.
    place(9);
    // "rapid" is as long as "quick", so "note" still starts at 8 and offset 9 falls after its
    // first letter.
    EXPECT_TRUE(widget("thesaurus.word:note"));
    // The message is looked for among the strings drawn in the latest frame, so settle() must have
    // run since the caret moved.
    const auto drawn = last_drawn_texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "No alternatives for this word yet"), drawn.end());

    // The Arabic interface: the pane at the left, its texts in Arabic, an Arabic word's list.
    place(13);
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", " \u0645\u0646\u0632\u0644"}}));  // منزل
    last = settle();
    // The text ended at 13, where a space was typed, so the Arabic word starts at 14 and 16 is
    // just after its first letter.
    place(16);  // inside the Arabic word
    app->state.interface_language = "ar";
    last = settle();
    const auto pane = widget("pane:thesaurus_pane");
    ASSERT_TRUE(pane);
    EXPECT_LT(pane->rect.max.x, app->state.window_size.x / 2) << "the pane stands at the left edge";
    EXPECT_TRUE(widget("thesaurus.entry:\u0628\u064a\u062a"));  // بيت
    // tr_in takes a language entry and not a code, so the entry is searched for by code. It stays
    // null when there is none, and the assertion stops the test before it is dereferenced.
    const InterfaceLanguage* arabic = nullptr;
    for (const InterfaceLanguage& language : interface_languages()) {
        if (language.code == "ar")
            arabic = &language;
    }
    ASSERT_TRUE(arabic);
    const auto arabic_drawn = last_drawn_texts();
    for (const char* english : {"Thesaurus", "Synonyms / alternatives", "Built-in thesaurus"}) {
        const std::string_view translated = tr_in(*arabic, english);
        // If a translation were missing and the English came back, the search below could still
        // succeed, so the two texts must differ first.
        EXPECT_NE(translated, english);
        EXPECT_NE(std::find(arabic_drawn.begin(), arabic_drawn.end(), translated), arabic_drawn.end()) << english;
    }
    keep_screenshot(last, "thesaurus-pane-ar.png");
    click("pane:thesaurus_pane.close");
    EXPECT_FALSE(widget("pane:thesaurus_pane"));
}

TEST_F(SynonymsWindow, AnArabicWordAlsoGetsTheSynonymsDatabasesWords)
{
    // Both paths lie in the build directory. They are set through free functions and not on the
    // window's state, so the test sets them back to nullopt at its end.
    set_arabic_synonyms_folder(std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db");
    set_irab_grammar_pack(std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack");
    // The built-in thesaurus does not know this word: what is listed comes from the database.
    const std::string text = "\u0631\u0623\u064a\u062a \u0627\u0644\u0645\u0633\u062c\u062f";  // رأيت المسجد
    write(text);
    // The caret stands at the very end of the text, touching the last word without being inside
    // it, and that word is still the one looked up.
    place(text.size());
    ASSERT_TRUE(dispatch_command(app->state, "review.thesaurus", json::Value::object()));
    // The database's answer comes from a worker; the word keeps the article it was written with.
    const std::string home = "\u0627\u0644\u062c\u0627\u0645\u0639";  // الجامع
    last = settle();
    // Polls for the worker's answer, drawing a new frame after each pause. The pauses add up to at
    // most 400 times 25 ms, or 10 seconds, and the loop ends as soon as the entry is listed.
    for (int i = 0; i < 400 && !widget("thesaurus.entry:" + home); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        last = settle();
    }
    ASSERT_TRUE(widget("thesaurus.entry:" + home));
    last = settle();
    const auto drawn = last_drawn_texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Arabic synonyms database"), drawn.end());
    keep_screenshot(last, "thesaurus-pane-database.png");
    click("thesaurus.entry:" + home);
    EXPECT_EQ(document_text(), "\u0631\u0623\u064a\u062a " + home);
    set_arabic_synonyms_folder(std::nullopt);
    set_irab_grammar_pack(std::nullopt);
}

}
}
