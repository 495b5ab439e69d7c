// The spelling and grammar review in the window's own frames: F7 opens the pane at the first
// finding, its buttons act on the word and move on, the marks of a word dealt with go at once;
// and a secondary click on a misspelt word offers its suggestions at the top of the context menu.

#include "display_fixtures.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/hunspell/hunspell_process.h"
#include "proof/personal_dictionary.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "../support/temp_folder.h"
#include "own_feedback_folder.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/state/feedback_store.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/review_pane.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

class ReviewWindow : public RibbonInProcess {
protected:
    void SetUp() override
    {
        if (!proof::hunspell::locate_hunspell_executable(std::nullopt))
            GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
        RibbonInProcess::SetUp();
    }
    // The words these tests teach the checker are the process's; the next test starts without them.
    void TearDown() override
    {
        proof::detail::clear_dictionary_sets();
        RibbonInProcess::TearDown();
    }

    // Frames until `done` holds, or about ten seconds: the spelling engine answers in its own time.
    // Each frame becomes `last` before `done` looks.
    template <typename Done>
    CapturedFrame settle_until(Done done)
    {
        last = settle();
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            last = settle();
        }
        return last;
    }
    void click(std::string_view id)
    {
        const auto target = widget(id);
        ASSERT_TRUE(target) << id << " is not drawn";
        ASSERT_TRUE(target->enabled) << id << " is greyed";
        control("ui.click", json::Value::object({{"x", centre(target->rect).x}, {"y", centre(target->rect).y}}));
        last = settle();
    }
    std::string document_text()
    {
        const auto text = engine::execute(app->state.session, "document.text", json::Value::object());
        return text ? std::string(*text->get("text")->as_string()) : std::string();
    }
    const SpellReview* review() const { return spell_review(app->state); }
    std::string shown_word() const
    {
        const SpellReview* open = review();
        return open && open->display.kind == ReviewDisplayKind::Showing ? open->display.item.text : std::string();
    }
    // Types the text, puts the caret at its start and waits for the checker's marks (or, with
    // `marks` false, only for the checker to finish).
    void write(std::string_view text, bool marks = true)
    {
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", text}}));
        (void)settle();
        const doc::Pos start{doc::StoryRef::body(), {0}, 0};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(start)}})));
        last = settle_until(
            [&] { return (!marks || red_on_page(last) > 0) && !engine::session_proofing_unsettled(app->state.session); });
    }
    // Red pixels on the page as far as the canvas shows it: the text is black and the page white,
    // so red there is a spelling mark.
    std::size_t red_on_page(const CapturedFrame& frame) const
    {
        if (app->state.page_screen_rects.empty() || !app->state.canvas_rect || frame.rgba.empty())
            return 0;
        const Rect page = app->state.page_screen_rects.front();
        const Rect canvas = *app->state.canvas_rect;
        const int x0 = static_cast<int>(std::max(page.min.x, canvas.min.x));
        const int x1 = static_cast<int>(std::min({page.max.x, canvas.max.x, static_cast<float>(frame.width)}));
        const int y0 = static_cast<int>(std::max(page.min.y, canvas.min.y));
        const int y1 = static_cast<int>(std::min({page.max.y, canvas.max.y, static_cast<float>(frame.height)}));
        std::size_t count = 0;
        for (int y = std::max(y0, 0); y < y1; ++y) {
            for (int x = std::max(x0, 0); x < x1; ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                count += p[0] > 150 && p[1] < 110 && p[2] < 110;
            }
        }
        return count;
    }
    // Red pixels in the band from the middle of the range's line to just under it: where the
    // squiggle under those words is drawn.
    std::size_t red_under(const CapturedFrame& frame, const Rect& words) const
    {
        std::size_t count = 0;
        // A pixel or two either side: the wave's ends are drawn antialiased.
        const int x0 = std::max(0, static_cast<int>(words.min.x) - 2);
        const int x1 = std::min(static_cast<int>(frame.width), static_cast<int>(words.max.x) + 2);
        const int y0 = std::max(0, static_cast<int>((words.min.y + words.max.y) / 2));
        const int y1 = std::min(static_cast<int>(frame.height), static_cast<int>(words.max.y) + 6);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                count += p[0] > 150 && p[1] < 110 && p[2] < 110;
            }
        }
        return count;
    }
    // Where the bytes [from, to) of the first paragraph stand on screen, as the canvas draws them
    // selected; the caret goes back to the end afterwards.
    Rect screen_rect_of(std::uint64_t from, std::uint64_t to, std::uint32_t paragraph = 0)
    {
        const doc::Pos a{doc::StoryRef::body(), {paragraph}, from}, b{doc::StoryRef::body(), {paragraph}, to};
        EXPECT_TRUE(engine::execute(app->state.session, "select.range",
                                    json::Value::object({{"anchor", engine::pos_value(a)}, {"focus", engine::pos_value(b)}})));
        (void)settle();
        Rect out{};
        if (!app->state.canvas.selection.empty())
            out = app->state.canvas.selection.front();
        const doc::Paragraph* line = doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), {paragraph});
        const doc::Pos end{doc::StoryRef::body(), {paragraph}, line ? line->text().size() : 0};
        EXPECT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(end)}})));
        return out;
    }
    // Opens the review on the first `text.size()` bytes of the document as the item the engine's
    // answer would describe, for kinds of finding the checker does not give on its own.
    void show_item(SpellReviewItem item, std::string_view text)
    {
        SpellReview review;
        review.document_generation = app->state.session.generation;
        review.step_revision = app->state.session.revision;
        review.focus_request = review.focus_override = true;
        review.display.kind = ReviewDisplayKind::Showing;
        item.anchor = doc::Pos{doc::StoryRef::body(), {0}, 0};
        item.focus = doc::Pos{doc::StoryRef::body(), {0}, text.size()};
        item.text = std::string(text);
        item.lang = "ar";
        item.revision = app->state.session.revision;
        review.display.item = std::move(item);
        proofing_ui(app->state).review = std::move(review);
        last = settle();
    }
    void type_keys(std::string_view text)
    {
        for (const char c : text) {
            control("ui.text", json::Value::object({{"text", std::string(1, c)}}));
            (void)settle();
        }
    }
    CapturedFrame last;
};

TEST_F(ReviewWindow, F7WalksTheFindingsAndEachButtonActsAndMovesOn)
{
    write("I recieve teh mail, recieve more and recieve zzqxw from qqwxe.");
    const std::size_t marked = red_on_page(last);
    ASSERT_GE(marked, 10u) << "the misspelt words are not marked";

    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "recieve") << "the pane opens at the first finding after the caret";
    const auto pane = widget("pane:review_pane");
    ASSERT_TRUE(pane);
    EXPECT_TRUE(widget("pane:review_pane.close"));
    EXPECT_GT(pane->rect.min.x, app->state.window_size.x / 2) << "the pane stands at the right edge";
    const SpellReviewItem first = review()->display.item;
    ASSERT_FALSE(first.suggestions.empty());
    EXPECT_EQ(first.lang.substr(0, 2), "en");
    const auto row = widget("review.row:0");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->checked) << "a plain word's first suggestion is chosen from the start";
    EXPECT_FALSE(widget("review.beta")) << "the badge is for Arabic results only";
    EXPECT_EQ(engine::selected_text(app->state.session), "recieve") << "the finding is selected in the document";
    const std::vector<std::string> drawn = last_drawn_texts();
    for (const char* text : {"Spelling & Grammar", "Not in Dictionary", "English", "Suggestions:", "Change",
                             "Change All", "Ignore Once", "Ignore All", "Add to Dictionary", "Close"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
    // The sentence around the word, eight words of it after the word.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "I recieve teh mail, recieve more and recieve zzqxw from \u2026"),
              drawn.end());
    keep_screenshot(last, "review-pane-en.png");

    // Change: the chosen suggestion replaces the word, and the next finding shows.
    click("review:change");
    last = settle_until([&] { return shown_word() == "teh"; });
    ASSERT_EQ(shown_word(), "teh");
    EXPECT_EQ(document_text().substr(0, 2 + first.suggestions[0].size()), "I " + first.suggestions[0]);
    const std::size_t after_change = red_on_page(last);
    EXPECT_LT(after_change, marked) << "the changed word's mark stayed";

    // Ignore Once leaves the word as it is and moves on.
    click("review:ignoreOnce");
    last = settle_until([&] { return shown_word() == "recieve"; });
    ASSERT_EQ(shown_word(), "recieve");
    EXPECT_NE(document_text().find(" teh "), std::string::npos);

    // Change All changes this one and the one after it, each as its own step.
    const std::string replacement = review()->display.item.suggestions.at(0);
    click("review:changeAll");
    last = settle_until([&] { return shown_word() == "zzqxw"; });
    ASSERT_EQ(shown_word(), "zzqxw");
    EXPECT_EQ(document_text(), "I " + replacement + " teh mail, " + replacement + " more and " + replacement +
                                   " zzqxw from qqwxe.");
    if (review()->display.item.suggestions.empty()) {
        ASSERT_TRUE(widget("review:change"));
        EXPECT_FALSE(widget("review:change")->enabled) << "nothing to change to";
    }

    // Ignore All: the word is no longer flagged anywhere, and its mark goes at once.
    const std::size_t before_ignore = red_on_page(last);
    click("review:ignoreAll");
    EXPECT_EQ(shown_word(), "qqwxe");
    EXPECT_LT(red_on_page(last), before_ignore) << "the ignored word's mark stayed";

    // Add to Dictionary; then the walk comes round to the word left once and is complete.
    const std::size_t before_add = red_on_page(last);
    click("review:addToDictionary");
    EXPECT_TRUE(proof::user_dictionary_contains("qqwxe"));
    ASSERT_TRUE(review());
    EXPECT_EQ(review()->display.kind, ReviewDisplayKind::Complete);
    EXPECT_EQ(app->state.status_notice, std::optional<std::string>("The spelling and grammar check is complete."));
    EXPECT_LT(red_on_page(last), before_add) << "the added word's mark stayed";
    EXPECT_GT(red_on_page(last), 0u) << "the word ignored once keeps its mark";
    // The caret comes back to just after the last change the review made.
    const std::string final_text = document_text();
    const std::size_t last_change = final_text.find(replacement, final_text.find(replacement) + 1) + replacement.size();
    EXPECT_TRUE(app->state.session.selection.collapsed());
    EXPECT_EQ(app->state.session.selection.focus.off, last_change);
    keep_screenshot(last, "review-pane-complete.png");

    click("review:close");
    EXPECT_FALSE(review());
    EXPECT_FALSE(widget("pane:review_pane")) << "the pane goes with the review";
    // Each change is its own undo step: the last one undone brings back one misspelling.
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_NE(document_text().find("recieve"), std::string::npos);
}

TEST_F(ReviewWindow, EditingTheDocumentBehindTheReviewClosesIt)
{
    write("Ths is fine.");
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "Ths");
    // Pressing the command again without a change moves on: here there is nothing further.
    ASSERT_TRUE(dispatch_command(app->state, "review.spelling", json::Value::object()));
    ASSERT_TRUE(review());
    EXPECT_EQ(review()->display.kind, ReviewDisplayKind::Complete) << "a document with one finding shows it once";
    last = settle();

    // Once the review is closed, the next press starts it again.
    click("review:close");
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "Ths");
    // Escape on the page closes it too.
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    last = settle();
    EXPECT_FALSE(review());
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "Ths");
    ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "x"}})));
    (void)settle();
    EXPECT_FALSE(review()) << "a review whose item moved is given up, never acted on";
    EXPECT_FALSE(widget("pane:review_pane"));
}

TEST_F(ReviewWindow, InTheArabicInterfaceThePaneIsArabicAndMirrored)
{
    write("Ths is fine.");
    app->state.interface_language = "ar";
    (void)settle();
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "Ths");
    const auto pane = widget("pane:review_pane");
    const auto close = widget("review:close");
    const auto header_close = widget("pane:review_pane.close");
    ASSERT_TRUE(pane && close && header_close);
    EXPECT_LT(pane->rect.max.x, app->state.window_size.x / 2) << "the pane stands at the left edge";
    EXPECT_LT(header_close->rect.min.x, pane->rect.min.x + 40) << "the header's close button mirrors too";
    const std::vector<std::string> drawn = last_drawn_texts();
    const InterfaceLanguage* arabic = nullptr;
    for (const InterfaceLanguage& language : interface_languages()) {
        if (language.code == "ar")
            arabic = &language;
    }
    ASSERT_TRUE(arabic);
    for (const char* english : {"Spelling & Grammar", "Not in Dictionary", "Ignore Once", "Ignore All",
                                "Add to Dictionary", "Change", "Change All", "Suggestions:"}) {
        const std::string_view translated = tr_in(*arabic, english);
        EXPECT_NE(translated, english) << english << " has no Arabic";
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), translated), drawn.end()) << english;
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), english), drawn.end()) << "left in English: " << english;
    }
    keep_screenshot(last, "review-pane-ar.png");

    // The context menu's proofing section speaks Arabic too, the suggestions staying as they are.
    click("review:close");
    const doc::Pos inside{doc::StoryRef::body(), {0}, 2};
    ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(inside)}})));
    last = settle();
    const CanvasCaret caret = *app->state.canvas.caret;
    control("ui.click", json::Value::object({{"x", caret.top.x}, {"y", caret.top.y + caret.length / 2}, {"button", "right"}}));
    last = settle();
    ASSERT_TRUE(widget("menu:review.ignoreAll:Ignore All"));
    const std::vector<std::string> menu = last_drawn_texts();
    for (const char* english : {"Possible spelling mistake", "Ignore All", "Add to Dictionary", "Spelling & Grammar"}) {
        EXPECT_NE(std::find(menu.begin(), menu.end(), tr_in(*arabic, english)), menu.end()) << english;
        EXPECT_EQ(std::find(menu.begin(), menu.end(), english), menu.end()) << "left in English: " << english;
    }
    keep_screenshot(last, "context-menu-spelling-ar.png");
    app->state.interface_language = "en";
}

// An Arabic finding in the English interface: the pane stays left to right, the language row
// says Arabic, and the word's suggestions are drawn right to left.
TEST_F(ReviewWindow, AnArabicFindingIsShownInTheEnglishPane)
{
    // "I went to the school", the last word with a stray letter.
    write("\u0630\u0647\u0628\u062a \u0625\u0644\u0649 \u0627\u0644\u0645\u062f\u0631\u0633\u0629\u0632", false);
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_FALSE(shown_word().empty()) << "no Arabic finding";
    EXPECT_EQ(review()->display.item.lang.substr(0, 2), "ar");
    const std::vector<std::string> drawn = last_drawn_texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Arabic"), drawn.end());
    const auto pane = widget("pane:review_pane");
    ASSERT_TRUE(pane);
    EXPECT_GT(pane->rect.min.x, app->state.window_size.x / 2) << "the English pane stays at the right edge";
    EXPECT_TRUE(widget("review.beta")) << "no Beta badge beside the Arabic result";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Beta"), drawn.end());
    keep_screenshot(last, "review-pane-arabic-word.png");
    ASSERT_FALSE(review()->display.item.suggestions.empty());
    const std::string chosen = review()->display.item.suggestions.front();
    click("review:change");
    EXPECT_NE(document_text().find(chosen), std::string::npos) << "the Arabic suggestion replaced the word";
}

TEST_F(ReviewWindow, TheContextMenuOnAMisspeltWordOffersItsSuggestionsAndActs)
{
    write("I recieve wrld");
    ASSERT_TRUE(app->state.canvas.caret);
    // The caret stands at the start; the words' places come from their caret positions.
    const auto place = [&](std::uint64_t off) {
        const doc::Pos pos{doc::StoryRef::body(), {0}, off};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})));
        (void)settle();
    };
    place(5);  // inside "recieve"
    const CanvasCaret inside = *app->state.canvas.caret;
    // The caret elsewhere: the secondary click itself brings it to the word under the pointer.
    place(0);
    control("ui.click", json::Value::object({{"x", inside.top.x + 2}, {"y", inside.top.y + inside.length / 2},
                                             {"button", "right"}}));
    last = settle();
    EXPECT_GT(app->state.session.selection.focus.off, 2u) << "the caret went into \"recieve\"";
    EXPECT_LT(app->state.session.selection.focus.off, 9u) << "the caret went into \"recieve\"";
    const auto issue = engine::execute(app->state.session, "review.suggestions", json::Value::object());
    ASSERT_TRUE(issue && issue->is_object()) << "the click left the caret off the word";
    const json::Value* suggestions = issue->get("suggestions");
    ASSERT_TRUE(suggestions && suggestions->is_array() && !suggestions->as_array()->empty());
    const std::string first(suggestions->as_array()->front().str());
    const std::string suggestion_id = "menu:review.applySuggestion:" + first;
    ASSERT_TRUE(widget(suggestion_id)) << suggestion_id;
    for (const char* id : {"menu:review.ignoreAll:Ignore All", "menu:review.addToDictionary:Add to Dictionary",
                           "menu:review.spelling:Spelling & Grammar", "menu:edit.cut:Cut"})
        EXPECT_TRUE(widget(id)) << id;
    EXPECT_LT(widget(suggestion_id)->rect.min.y, widget("menu:edit.cut:Cut")->rect.min.y)
        << "the proofing section comes first";
    keep_screenshot(last, "context-menu-spelling.png");

    const std::size_t undo_before = app->state.session.undo_stack.size();
    click(suggestion_id);
    EXPECT_EQ(document_text(), "I " + first + " wrld");
    EXPECT_FALSE(widget(suggestion_id)) << "the menu closes once an entry ran";
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "the replacement is one undo step";
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(document_text(), "I recieve wrld");
    ASSERT_TRUE(engine::execute(app->state.session, "edit.redo", json::Value::object()));
    last = settle();
    EXPECT_EQ(document_text(), "I " + first + " wrld");

    // Ignore All on the other word: its mark goes in the next frame.
    const std::size_t before = red_on_page(last);
    ASSERT_GT(before, 0u);
    place(4 + first.size());  // inside "wrld"
    const CanvasCaret in_wrld = *app->state.canvas.caret;
    control("ui.click", json::Value::object({{"x", in_wrld.top.x + 2}, {"y", in_wrld.top.y + in_wrld.length / 2},
                                             {"button", "right"}}));
    last = settle();
    click("menu:review.ignoreAll:Ignore All");
    EXPECT_EQ(red_on_page(last), 0u) << "the ignored word's mark stayed";
    EXPECT_EQ(document_text(), "I " + first + " wrld");

    // On a word that is correct the section is absent.
    place(1);
    const CanvasCaret plain = *app->state.canvas.caret;
    control("ui.click", json::Value::object({{"x", plain.top.x - 2}, {"y", plain.top.y + plain.length / 2},
                                             {"button", "right"}}));
    last = settle();
    EXPECT_TRUE(widget("menu:edit.cut:Cut"));
    EXPECT_FALSE(widget("menu:review.spelling:Spelling & Grammar"));
}

TEST_F(ReviewWindow, SpellingAndGrammarInTheContextMenuOpensThePane)
{
    write("Ths is fine.");
    {
        const doc::Pos pos{doc::StoryRef::body(), {0}, 1};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})));
        (void)settle();
        const CanvasCaret caret = *app->state.canvas.caret;
        control("ui.click", json::Value::object({{"x", caret.top.x + 2}, {"y", caret.top.y + caret.length / 2},
                                                 {"button", "right"}}));
        last = settle();
    }
    click("menu:review.spelling:Spelling & Grammar");
    last = settle_until([&] { return !shown_word().empty(); });
    EXPECT_EQ(shown_word(), "Ths");
    EXPECT_TRUE(widget("pane:review_pane"));

    // A click in the document ends the review and places the caret where it was clicked.
    const CanvasCaret end_of_word = *app->state.canvas.caret;
    control("ui.click", json::Value::object({{"x", end_of_word.top.x + 30}, {"y", end_of_word.top.y + end_of_word.length / 2}}));
    last = settle();
    EXPECT_FALSE(review());
    EXPECT_TRUE(app->state.session.selection.collapsed());
    EXPECT_GT(app->state.session.selection.focus.off, 3u);
}

TEST_F(ReviewWindow, OnASelectionTheReviewStaysInsideIt)
{
    write("I recieve teh mail, recieve more.");
    // "teh mail, " selected; the review starts at its start and ends at the first finding past it.
    const doc::Pos from{doc::StoryRef::body(), {0}, 10}, to{doc::StoryRef::body(), {0}, 20};
    app->state.session.selection = engine::Selection{from, to};
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "teh");
    ASSERT_TRUE(review()->scope);
    EXPECT_EQ(review()->scope->second.off, 20u);
    click("review:ignoreOnce");
    ASSERT_TRUE(review());
    EXPECT_EQ(review()->display.kind, ReviewDisplayKind::Complete) << "the next finding lies past the selection";
    EXPECT_EQ(engine::selected_text(app->state.session), "teh") << "the walk does not leave the range";
}

// The ribbon's button of the command opens the same review as the key.
TEST_F(ReviewWindow, TheRibbonButtonOpensThePane)
{
    write("Ths is fine.");
    click("review.spelling");
    last = settle_until([&] { return !shown_word().empty(); });
    EXPECT_EQ(shown_word(), "Ths");
    EXPECT_TRUE(widget("pane:review_pane"));
}

// F7 straight after typing: the checker may not have answered yet. The pane then says it is
// checking, and the review asks again by itself until the finding shows.
TEST_F(ReviewWindow, WhileTheCheckerIsBusyThePaneWaitsAndRetriesByItself)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "\u0643\u062a\u0628\u062a\u0632 \u0627\u0644\u062f\u0631\u0633"}}));
    const doc::Pos start{doc::StoryRef::body(), {0}, 0};
    ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(start)}})));
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle();
    ASSERT_TRUE(review());
    if (review()->display.kind == ReviewDisplayKind::Checking) {
        const std::vector<std::string> drawn = last_drawn_texts();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Checking Arabic spelling\u2026"), drawn.end());
        EXPECT_TRUE(widget("review:close"));
    }
    // No input from here on: frames alone bring the finding.
    last = settle_until([&] { return !shown_word().empty(); });
    EXPECT_EQ(shown_word(), "\u0643\u062a\u0628\u062a\u0632");
}

// No check is asked for: once the writer stops typing, the background pass hands the paragraph to
// the checker and the squiggle comes under the misspelt word alone; putting the word right takes
// it away again.
TEST_F(ReviewWindow, TheBackgroundPassMarksAMisspeltWordAsItIsTypedAndUnmarksItWhenCorrected)
{
    control("ui.focus");
    type_keys("Good mornign");
    const std::string_view text = "Good mornign";
    const Rect good = screen_rect_of(0, 4);
    const Rect word = screen_rect_of(5, text.size());
    ASSERT_GT(word.width(), 0.0f);
    const auto settled = [&] {
        return proofing_ui(app->state).spelling_pass.submitted && !engine::session_proofing_unsettled(app->state.session);
    };
    last = settle_until([&] { return red_under(last, word) > 0 && settled(); });
    EXPECT_GT(red_under(last, word), 10u) << "no squiggle under the misspelt word";
    EXPECT_EQ(red_under(last, good), 0u) << "a correct word is marked";
    EXPECT_EQ(red_on_page(last), red_under(last, word)) << "red elsewhere on the page";
    EXPECT_TRUE(settled()) << "the pass did not settle";
    keep_screenshot(last, "background-spelling-marked.png");

    for (int i = 0; i < 3; ++i)
        control("ui.key", json::Value::object({{"key", "Backspace"}}));
    type_keys("ing");
    ASSERT_EQ(document_text(), "Good morning");
    last = settle_until([&] { return red_on_page(last) == 0 && settled(); });
    EXPECT_EQ(red_on_page(last), 0u) << "the corrected word keeps its squiggle";
    keep_screenshot(last, "background-spelling-corrected.png");
}

// F7 gives the pane the keyboard at the first suggestion: the arrows move the choice, Enter changes
// the word to it and moves on, Escape closes the review and hands the keyboard back to the page.
TEST_F(ReviewWindow, ThePaneHoldsTheKeyboardArrowsChooseEnterChangesAndEscapeCloses)
{
    write("I recieve teh mail.");
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "recieve");
    const std::vector<std::string> suggestions = review()->display.item.suggestions;
    ASSERT_GE(suggestions.size(), 2u);
    EXPECT_FALSE(app->state.canvas.has_focus) << "the page kept the keyboard";
    auto focused_on = [&](std::string_view id) {
        const auto ring = widget("review.focus");
        const auto target = widget(id);
        return ring && target && ring->rect.min.y == target->rect.min.y && ring->rect.max.y == target->rect.max.y;
    };
    EXPECT_TRUE(focused_on("review.row:0")) << "the first suggestion holds the keyboard";

    auto key = [&](std::string_view name) {
        control("ui.key", json::Value::object({{"key", name}}));
        last = settle();
    };
    key("ArrowDown");
    EXPECT_TRUE(widget("review.row:1")->checked);
    EXPECT_TRUE(focused_on("review.row:1"));
    key("ArrowUp");
    EXPECT_TRUE(widget("review.row:0")->checked);
    key("ArrowUp");
    EXPECT_TRUE(widget("review.row:0")->checked) << "Up stops at the first row";
    EXPECT_EQ(document_text(), "I recieve teh mail.") << "the arrows moved the caret on the page";
    key("ArrowDown");
    keep_screenshot(last, "review-pane-keyboard.png");
    key("Enter");
    last = settle_until([&] { return shown_word() == "teh"; });
    ASSERT_EQ(shown_word(), "teh");
    EXPECT_EQ(document_text(), "I " + suggestions[1] + " teh mail.");
    EXPECT_TRUE(focused_on("review.row:0")) << "the next word's first suggestion takes the keyboard";

    key("Escape");
    EXPECT_FALSE(review());
    last = settle();
    EXPECT_TRUE(app->state.canvas.has_focus) << "the page has the keyboard back";
    const std::uint64_t after_change = 2 + suggestions[1].size();
    EXPECT_EQ(app->state.session.selection.focus.off, after_change) << "the caret after the change the review made";
}

// With local feedback on, a flagged word carries its feedback buttons: a report opens the report
// window, "This word is correct" adds the word to the dictionary and moves on.
TEST_F(ReviewWindow, WithLocalFeedbackOnAWordCanBeReportedOrTakenAsCorrect)
{
    testing_support::OwnFeedbackFolder feedback;
    write("Ths is fine.");
    control("ui.key", json::Value::object({{"key", "F7"}}));
    last = settle_until([&] { return !shown_word().empty(); });
    ASSERT_EQ(shown_word(), "Ths");
    EXPECT_FALSE(widget("review.feedback:correct")) << "feedback buttons while feedback is off";

    control("ui.feedback.enable", json::Value::object({{"value", true}}));
    last = settle();
    for (const char* id : {"review.feedback:correct", "review.feedback:report", "review.feedback:wrongSuggestion"})
        EXPECT_TRUE(widget(id)) << id;
    keep_screenshot(last, "review-pane-feedback.png");
    click("review.feedback:report");
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kFeedbackReportDialog);
    app->state.dialog.reset();
    last = settle();

    click("review.feedback:correct");
    EXPECT_TRUE(proof::user_dictionary_contains("ths"));
    ASSERT_TRUE(review());
    EXPECT_EQ(review()->display.kind, ReviewDisplayKind::Complete);
}

// An Arabic word that reads more than one way: nothing is chosen until a key or a click chooses,
// and the writer's own form is carried onto the word's letters when it keeps them.
TEST_F(ReviewWindow, AnAmbiguousWordTakesAChosenReadingOrTheWritersOwnForm)
{
    const std::string word = "\u0643\u062a\u0628";  // ktb, read kataba or kutub
    write(word + " \u0627\u0644\u0637\u0627\u0644\u0628", false);
    // The walk shows the word as the engine describes an ambiguous one.
    SpellReviewItem item;
    item.ambiguous = true;
    item.suggestions = {"\u0643\u064e\u062a\u064e\u0628\u064e", "\u0643\u064f\u062a\u064f\u0628"};
    show_item(std::move(item), word);
    ASSERT_TRUE(widget("review:change"));
    EXPECT_FALSE(widget("review:change")->enabled) << "Apply before a reading was chosen";
    EXPECT_FALSE(widget("review.row:0")->checked);
    EXPECT_FALSE(widget("review.beta")) << "the badge is for plain spelling results";
    control("ui.key", json::Value::object({{"key", "ArrowDown"}}));
    last = settle();
    EXPECT_TRUE(widget("review.row:0")->checked) << "the first key chooses the first reading";
    EXPECT_TRUE(widget("review:change")->enabled);

    // A form of other letters cannot be used; the word's own letters with marks can.
    ASSERT_TRUE(widget("review:useMyForm"));
    EXPECT_FALSE(widget("review:useMyForm")->enabled);
    click("review.form");
    control("ui.text", json::Value::object({{"text", "\u0642\u0631\u0623"}}));
    last = settle();
    std::vector<std::string> drawn = last_drawn_texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "The form must keep the original letters."), drawn.end());
    EXPECT_FALSE(widget("review:useMyForm")->enabled);
    for (int i = 0; i < 3; ++i)
        control("ui.key", json::Value::object({{"key", "Backspace"}}));
    const std::string own = "\u0643\u064f\u062a\u0650\u0628\u064e";  // kutiba
    control("ui.text", json::Value::object({{"text", own}}));
    last = settle();
    EXPECT_EQ(proofing_ui(app->state).review->form_text, own);
    ASSERT_TRUE(widget("review:useMyForm")->enabled);
    keep_screenshot(last, "review-pane-ambiguous-form.png");
    click("review:useMyForm");
    EXPECT_EQ(document_text().substr(0, own.size()), own) << "the writer's form replaced the word";
}

// Without the secondary button: a misspelt word selected exactly by a double click or a drag opens
// its suggestions, and so does a click into it once the pointer has rested 0.4 s. A drag that takes
// in more than the word, and a click into a correct word, do not.
TEST_F(ReviewWindow, SelectingAMisspeltWordOrRestingInItOpensItsSuggestions)
{
    write("Good recieve mail");
    const std::string_view text = "Good recieve mail";
    const Rect word = screen_rect_of(5, 12);
    const Rect with_space = screen_rect_of(5, 13);
    const Rect good = screen_rect_of(0, 4);
    ASSERT_GT(word.width(), 0.0f);
    const float y = (word.min.y + word.max.y) / 2;
    auto menu_open = [&] {
        return std::any_of(app->state.widgets.begin(), app->state.widgets.end(), [](const WidgetRecord& w) {
            return w.id.starts_with("menu:review.applySuggestion:");
        });
    };
    auto close_menu = [&] {
        control("ui.key", json::Value::object({{"key", "Escape"}}));
        last = settle();
        ASSERT_FALSE(menu_open());
    };

    // A double click selects the word with the space after it; the menu takes the word alone.
    control("ui.click", json::Value::object({{"x", (word.min.x + word.max.x) / 2}, {"y", y}, {"count", 2}}));
    last = settle_until([&] { return menu_open(); });
    ASSERT_TRUE(menu_open()) << "a double click on the word opened nothing";
    EXPECT_EQ(engine::selected_text(app->state.session), "recieve");
    keep_screenshot(last, "flagged-word-double-click.png");
    close_menu();

    // A drag exactly over the word; then over the word and the space after it.
    control("ui.drag", json::Value::object({{"x", word.min.x + 1}, {"y", y}, {"toX", word.max.x}, {"toY", y}}));
    last = settle_until([&] { return menu_open(); });
    EXPECT_TRUE(menu_open()) << "a drag over the word opened nothing";
    EXPECT_EQ(engine::selected_text(app->state.session), "recieve");
    close_menu();
    control("ui.drag",
            json::Value::object({{"x", word.min.x + 1}, {"y", y}, {"toX", with_space.max.x + 1}, {"toY", y}}));
    last = settle();
    for (int i = 0; i < 25; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        last = settle();
    }
    EXPECT_FALSE(menu_open()) << "a drag over more than the word opened its menu";
    EXPECT_EQ(engine::selected_text(app->state.session), std::string(text.substr(5, 8)));

    // A click into a correct word rests without a menu; one into the misspelt word opens it.
    control("ui.click", json::Value::object({{"x", (good.min.x + good.max.x) / 2}, {"y", y}}));
    last = settle();
    const auto clicked = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(700)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        last = settle();
    }
    EXPECT_FALSE(menu_open()) << "a correct word offered suggestions";
    control("ui.click", json::Value::object({{"x", (word.min.x + word.max.x) / 2}, {"y", y}}));
    last = settle();
    EXPECT_FALSE(menu_open()) << "the menu opened before the rest";
    last = settle_until([&] { return menu_open(); });
    EXPECT_TRUE(menu_open()) << "resting in the misspelt word opened nothing";
    EXPECT_TRUE(app->state.session.selection.collapsed()) << "the rest leaves the caret where the click put it";
    close_menu();

    // A rest is the pointer staying where it pressed: one that leaves the word opens nothing.
    const auto rest = [&] {
        const auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(700)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            last = settle();
        }
    };
    control("ui.click", json::Value::object({{"x", (word.min.x + word.max.x) / 2}, {"y", y}}));
    last = settle();
    control("ui.move", json::Value::object({{"x", (good.min.x + good.max.x) / 2}, {"y", y + 120}}));
    rest();
    EXPECT_FALSE(menu_open()) << "the pointer left the word before its rest was over";

    // While a report window owns the screen, a press on the page keeps the window and opens no
    // menu of the page over it: the menu would take the next press meant for the window. The
    // window stands over the top of the page, so the line goes down below it first.
    constexpr std::uint32_t kLinesDown = 22;
    ASSERT_TRUE(engine::execute(app->state.session, "caret.set",
                                json::Value::object({{"pos", engine::pos_value(doc::body_pos(0, 0))}})));
    for (std::uint32_t i = 0; i < kLinesDown; ++i)
        ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
    last = settle_until([&] { return !engine::session_proofing_unsettled(app->state.session); });
    const Rect lower = screen_rect_of(5, 12, kLinesDown);
    ASSERT_GT(lower.width(), 0.0f);
    control("ui.dialog", json::Value::object({{"name", "localReport"}}));
    last = settle_until([&] { return app->state.popup_surface.owner == PopupOwner::LocalReportConfirmation; });
    ASSERT_EQ(app->state.popup_surface.owner, PopupOwner::LocalReportConfirmation);
    const auto report = widget("dialog:report.cancel");
    ASSERT_TRUE(report);
    ASSERT_GT(lower.min.y, report->rect.max.y + 8) << "the word is under the report window";
    control("ui.click", json::Value::object({{"x", (lower.min.x + lower.max.x) / 2}, {"y", (lower.min.y + lower.max.y) / 2}}));
    last = settle();
    ASSERT_EQ(app->state.session.selection.focus.path.size(), 1u);
    EXPECT_EQ(app->state.session.selection.focus.path.front(), kLinesDown) << "the press reached the page";
    rest();
    EXPECT_FALSE(menu_open()) << "a menu opened over the report window";
    EXPECT_EQ(app->state.popup_surface.owner, PopupOwner::LocalReportConfirmation);
    keep_screenshot(last, "flagged-word-rest-beside-report.png");
}

// An Arabic grammar rule's finding carries the rule's feedback buttons, and passing it over or
// taking its suggestion counts for the rule while local feedback is on.
TEST_F(ReviewWindow, AnArabicRulesFindingCountsInTheLocalFeedback)
{
    testing_support::OwnFeedbackFolder feedback;
    control("ui.feedback.enable", json::Value::object({{"value", true}}));
    const std::string words = "\u0630\u0647\u0628\u062a \u0627\u0644\u0637\u0627\u0644\u0628";
    write(words + " \u0625\u0644\u0649 \u0627\u0644\u0645\u062f\u0631\u0633\u0629", false);
    const auto counts = [&](std::string_view rule) {
        const FeedbackState store = feedback.store();
        const auto found = store.counters.find("rule\t" + std::string(rule));
        return found != store.counters.end() ? found->second : Counts{};
    };
    for (const bool take : {false, true}) {
        SpellReviewItem item;
        item.grammar = true;
        item.message = "Agreement";
        item.rule = "ar.test-agreement";
        item.suggestions = {"\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628"};
        show_item(std::move(item), words);
        EXPECT_TRUE(widget("review.feedback:useful"));
        EXPECT_TRUE(widget("review.feedback:wrong"));
        EXPECT_FALSE(widget("review.feedback:correct")) << "the word's buttons on a grammar finding";
        click(take ? "review:change" : "review:ignoreOnce");
    }
    EXPECT_EQ(counts("ar.test-agreement"), (Counts{1, 1}));
}

}
}
