// The spelling and grammar review in the window's own frames: an Arabic finding in the English pane,
// the context menu on a misspelt word, a review inside a selection, the ribbon button and a busy
// checker.

#include "display_review_pane_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace review_pane_fixtures;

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
    ASSERT_TRUE(app->state.canvas->caret);
    // The caret stands at the start; the words' places come from their caret positions.
    const auto place = [&](std::uint64_t off) {
        const doc::Pos pos{doc::StoryRef::body(), {0}, off};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})));
        (void)settle();
    };
    place(5);  // inside "recieve"
    const CanvasCaret inside = *app->state.canvas->caret;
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
    const CanvasCaret in_wrld = *app->state.canvas->caret;
    control("ui.click", json::Value::object({{"x", in_wrld.top.x + 2}, {"y", in_wrld.top.y + in_wrld.length / 2},
                                             {"button", "right"}}));
    last = settle();
    click("menu:review.ignoreAll:Ignore All");
    EXPECT_EQ(red_on_page(last), 0u) << "the ignored word's mark stayed";
    EXPECT_EQ(document_text(), "I " + first + " wrld");

    // On a word that is correct the section is absent.
    place(1);
    const CanvasCaret plain = *app->state.canvas->caret;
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
        const CanvasCaret caret = *app->state.canvas->caret;
        control("ui.click", json::Value::object({{"x", caret.top.x + 2}, {"y", caret.top.y + caret.length / 2},
                                                 {"button", "right"}}));
        last = settle();
    }
    click("menu:review.spelling:Spelling & Grammar");
    last = settle_until([&] { return !shown_word().empty(); });
    EXPECT_EQ(shown_word(), "Ths");
    EXPECT_TRUE(widget("pane:review_pane"));

    // A click in the document ends the review and places the caret where it was clicked.
    const CanvasCaret end_of_word = *app->state.canvas->caret;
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

}
}
