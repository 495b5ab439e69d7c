// The spelling and grammar review in the window's own frames: the background pass, the pane's
// keyboard, local feedback, ambiguous words and suggestions opened from the word itself.

#include "display_review_pane_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace review_pane_fixtures;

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
    EXPECT_FALSE(app->state.canvas->has_focus) << "the page kept the keyboard";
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
    EXPECT_TRUE(app->state.canvas->has_focus) << "the page has the keyboard back";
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
