#pragma once

// The spelling and grammar review: a walk through the document's findings one after another,
// shown in a side pane that turns the writer's choice (change, ignore, add to the dictionary) into
// engine commands and then moves on. The engine finds the next item and selects it; this side
// keeps where the walk began, notices when it has come round, and gives up the walk as soon as the
// document changes behind its back, so that an action never lands on text that moved.

#include "doc/document.h"
#include "json/value.h"
#include "ui/frame/document_tabs.h"
#include "ui/panes/language/background_spelling.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

struct SpellReviewItem {
    doc::Pos anchor;
    doc::Pos focus;
    std::string text;
    std::string lang;
    std::string message;
    std::vector<std::string> suggestions;
    std::optional<std::string> rule;
    std::uint64_t revision = 0;
    bool grammar = false;
    bool ambiguous = false;

    friend bool operator==(const SpellReviewItem&, const SpellReviewItem&) = default;
};

enum class ReviewDisplayKind : std::uint8_t { Checking, Showing, Complete, Failed };

struct ReviewDisplay {
    ReviewDisplayKind kind = ReviewDisplayKind::Checking;
    double last_try = 0;  // Checking: when the engine last said its check had not finished
    SpellReviewItem item;  // Showing
};

struct RestorePoint {
    doc::Pos pos;
    std::uint64_t revision = 0;
};

struct SpellReview {
    std::string form_text;
    doc::Pos start;
    std::optional<std::pair<doc::Pos, doc::Pos>> scope;
    std::optional<doc::Pos> first_item;
    std::optional<doc::Pos> last_item;
    std::optional<RestorePoint> restore_point;
    ReviewDisplay display;
    std::uint64_t document_generation = 0;
    std::uint64_t step_revision = 0;
    std::size_t chosen_row = 0;
    bool row_chosen = false;
    bool wrapped = false;
    bool focus_request = false;
    bool focus_override = false;
    // The pane holds the keyboard: its arrows move the choice, Enter acts, Escape closes. Given
    // when the pane takes the focus or is clicked; the page taking the focus back ends it.
    bool pane_keyboard = false;
};

// A single click on the page, waiting for the pointer's rest before the word's suggestions open.
struct PendingClick {
    doc::Pos caret;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    double time = 0;  // seconds
    Point2 pointer;
};

// The review of the window, and the finding the canvas's context menu shows: one of each at most.
struct ProofingUiState {
    std::optional<SpellReview> review;
    // The answer of "review.suggestions" for the place the context menu was opened on; looked up
    // once when the menu opens, because the suggestions come from the spelling engine.
    std::optional<json::Value> menu_issue;
    SpellingPassState spelling_pass;
    // The Arabic word whose "Beta" badge was last noted in the log, so that it is noted once.
    std::string beta_noted;
    // What the gestures on flagged words saw of the canvas in the frame before.
    std::optional<PendingClick> pending_click;
    struct SeenPress {
        double ms = 0;
        std::uint8_t count = 0;
        Point2 pos;
    };
    std::optional<SeenPress> seen_press;
    bool canvas_was_dragging = false;
};

[[nodiscard]] ProofingUiState& proofing_ui(AppState& state);
[[nodiscard]] const SpellReview* spell_review(const AppState& state);

// The interface's own handling of "review.spelling" without parameters: starts the review, or
// moves it on when the document is unchanged since its last step. None for any other command.
[[nodiscard]] std::optional<TabResult> spell_review_command(AppState& state, std::string_view id,
                                                            const json::Value& params);
[[nodiscard]] TabResult start_spell_review(AppState& state);
// One step: asks the engine for the item after the selection. `restore` puts the caret back after
// the last applied change when the step finds the review complete.
[[nodiscard]] TabResult spell_review_step(AppState& state, bool restore);
// After the review itself changed the document: the review follows its own change.
void spell_review_after_change(AppState& state);
// For an action on the shown item: selects it and hands back a copy, or closes a stale review.
[[nodiscard]] std::optional<SpellReviewItem> spell_review_take_item(AppState& state);
[[nodiscard]] bool spell_review_item_valid(const AppState& state, const SpellReviewItem& item);
void close_spell_review(AppState& state);
// Once a frame: drops a review the document left behind, and retries a pending check
// (`now_seconds` on the wall clock); `spell_review_frame` passes the clock's time.
void spell_review_upkeep(AppState& state, double now_seconds);
void spell_review_frame(AppState& state);

// A misspelt word selected exactly (a double click may take the space after it in) opens the page's
// context menu on it at `pointer`, its suggestions first; true when it did.
bool open_flagged_word_menu(AppState& state, bool double_click, Point2 pointer);
// Once a frame, from what the canvas made of the pointer: a double click or a drag that selected a
// misspelt word, or a click into one and a rest of 0.4 s, opens its suggestions.
void flagged_word_gestures(AppState& state, double now_seconds);

// The flagged word within its sentence: at most `limit` words (runs between white space) of the
// sentence on either side, and whether words were left out there. None for a range that is empty,
// reversed, past the text or off a character boundary.
struct ReviewExcerpt {
    std::string before;
    std::string word;
    std::string after;
    bool dropped_before = false;
    bool dropped_after = false;

    friend bool operator==(const ReviewExcerpt&, const ReviewExcerpt&) = default;
};
[[nodiscard]] std::optional<ReviewExcerpt> review_item_text(std::string_view text, std::size_t start,
                                                            std::size_t end, std::size_t limit);

// The pane's body, drawn by the side-pane host while a review is open. Records the widgets
// "review:<action>" and "review.row:<n>".
void spell_review_pane(AppState& state);
[[nodiscard]] bool spell_review_pane_open(const AppState& state);

}
