// The spelling and grammar review in the window's own frames: F7 opens the pane at the first finding,
// its buttons act on the word and move on, the marks of a word dealt with go at once; and a secondary
// click on a misspelt word offers its suggestions at the top of the context menu.

#include "display_review_pane_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace review_pane_fixtures;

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
    const CanvasCaret caret = *app->state.canvas->caret;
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

}
}
