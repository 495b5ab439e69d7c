#pragma once

// The diacritics review: the words of a passage for which the diacritization network proposes
// vowel marks, walked one at a time in a side pane. The writer picks one of the proposed
// readings, types a form of their own, leaves the word as it is or skips it; nothing reaches the
// document until a choice is applied, and each apply is one "review.tashkeelApply" of one word,
// so each is one undo step. The review keeps every word on its text while the document changes:
// an apply moves the words after it in the same paragraph, and a word the writer edited is found
// again by its context or given up ("stale") rather than written at the wrong place.
//
// The network's pass runs as an engine job; while it runs the pane shows its progress and polls it
// every frame. All of this lives on the interface thread.

#include "doc/document.h"
#include "engine/selection.h"
#include "json/value.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/input.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

enum class TashkeelWordStatus : std::uint8_t { Pending, Added, Left, Skipped, Stale };
enum class TashkeelChoiceKind : std::uint8_t { None, Reading, OwnForm };
// What the review asked the engine for; only the network's full pass answers here so far.
enum class TashkeelReviewKind : std::uint8_t { Ambiguous, Partial, Full };

struct TashkeelReading {
    std::string form;
    std::string gloss;
    float prior = 0;
    bool learned = false;  // the writer chose this form in an earlier review
    friend bool operator==(const TashkeelReading&, const TashkeelReading&) = default;
};

struct TashkeelReviewWord {
    TashkeelChoiceKind choice = TashkeelChoiceKind::None;
    std::size_t reading = 0;  // for a Reading choice
    std::string word;         // as the document had it when the review started
    std::vector<TashkeelReading> readings;
    std::string own_form;
    std::string context_before;  // up to ten characters of the paragraph on each side
    std::string context_after;
    std::optional<std::string> hint;  // the preposition before the word
    std::optional<std::pair<doc::Pos, doc::Pos>> range;
    std::optional<std::string> applied_form;
    std::optional<std::string> provenance;
    doc::StoryRef story;
    std::size_t para = 0;  // in the story's paragraph order
    std::size_t start = 0;
    std::size_t end = 0;
    TashkeelWordStatus status = TashkeelWordStatus::Pending;
};

// What the last written apply moved, so that Undo can move it back.
struct TashkeelApplyUndo {
    std::vector<std::size_t> shifted;
    std::size_t word = 0;
    std::size_t undo_depth = 0;
    std::uint64_t revision = 0;
    std::int64_t delta = 0;
    bool anchor_shifted = false;
    bool head_shifted = false;
};

// The document a review or a job belongs to: its tab and the session's generation.
struct TashkeelDocumentId {
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
    friend bool operator==(const TashkeelDocumentId&, const TashkeelDocumentId&) = default;
};

struct TashkeelReview {
    std::vector<TashkeelReviewWord> words;
    std::string engine_version = "lex-none";
    engine::Selection saved_selection;
    std::optional<std::string> notice;  // about the current word; cleared when another becomes current
    std::optional<TashkeelApplyUndo> last_apply;
    TashkeelDocumentId document;
    std::uint64_t revision_seen = 0;
    std::size_t current = 0;
    bool truncated = false;
    bool select_pending = true;
    TashkeelReviewKind mode = TashkeelReviewKind::Full;
    bool compact = false;  // shown in the side pane rather than the large window
};

struct TashkeelFullJob {
    std::uint64_t id = 0;
    TashkeelDocumentId document;
    std::uint64_t revision = 0;
    engine::Selection selection;
    std::uint64_t progress = 0;
};

// A case ending the engine is sure of: the word, its case (one of the five Arabic labels), the
// word that governs it and, where the grammar and the dictionary agree on it, the word written
// with that ending. Only shown: nothing of it is written into the document.
struct TashkeelEndingRow {
    std::string word;
    std::string case_label;
    std::string governor_word;
    std::optional<std::string> proposed;
    std::optional<std::string> engine_id;
    bool less_certain_no_vowels = false;  // the sentence carries few vowel marks
    friend bool operator==(const TashkeelEndingRow&, const TashkeelEndingRow&) = default;
};

// One element of an answer's "endingRows" as a row, when it is a sure one: its status "certain"
// (the case-ending tester calls a word whose governor it found "governed"), one of the five case
// labels (the tester adds the English name in brackets), a governing word and a word.
[[nodiscard]] std::optional<TashkeelEndingRow> ending_row_from_json(const json::Value& value);

// The document and revision a list of ending rows was read for.
struct TashkeelRowsDocument {
    TashkeelDocumentId document;
    std::uint64_t revision = 0;
    friend bool operator==(const TashkeelRowsDocument&, const TashkeelRowsDocument&) = default;
};

struct TashkeelReviewState {
    std::optional<TashkeelReview> review;
    std::optional<std::string> notice;  // a message of the start shown instead of a review
    std::optional<TashkeelFullJob> job;
    bool case_endings = false;  // from the engine's last state answer
    std::vector<TashkeelEndingRow> ending_rows;
    std::optional<TashkeelRowsDocument> ending_rows_doc;
};

// The window's one review.
[[nodiscard]] TashkeelReviewState& tashkeel_review_state(AppState& state);
[[nodiscard]] const TashkeelReviewState* tashkeel_review_state(const AppState& state);

enum class TashkeelReviewAction : std::uint8_t {
    ChooseReading,
    ChooseOwnForm,
    Apply,
    LeaveUnchanged,
    Skip,
    Next,
    Previous,
    Close,
    GoTo,
    ChooseAndApply,
    Undo,
    SetMode,  // payload: the TashkeelReviewKind to review again in
};
struct TashkeelReviewStep {
    TashkeelReviewAction action = TashkeelReviewAction::Next;
    std::size_t payload = 0;  // a reading index, or a word index for GoTo
    friend bool operator==(const TashkeelReviewStep&, const TashkeelReviewStep&) = default;
};

[[nodiscard]] bool tashkeel_word_eligible(const TashkeelReviewWord& word);

// The interface's own "review.tashkeelOpen" without parameters (its shortcut, the menus): starts
// the network's pass over the selection or the caret's paragraph. None for any other command.
[[nodiscard]] std::optional<TabResult> diacritics_review_command(AppState& state, std::string_view id,
                                                                 const json::Value& params);
[[nodiscard]] TabResult open_tashkeel_review(AppState& state, TashkeelReviewKind kind = TashkeelReviewKind::Full);
// Builds the review from a finished answer of the engine: each row whose word still stands at its
// place becomes a word; with none, the notice "No words need a choice here." instead.
void open_review_from_result(AppState& state, const json::Value& result, TashkeelReviewKind kind);
// Ends the review and any job it waits for.
void reset_tashkeel_review(AppState& state);

// Once a frame, before the panes draw: polls a running job, drops a review of another document
// and keeps the current word on its text.
void tashkeel_review_upkeep(AppState& state);
// Carries out the pane's actions of one frame, in order.
void run_tashkeel_review_steps(AppState& state, const std::vector<TashkeelReviewStep>& steps);

// The text to write and the decision for the word's choice: a reading is "accepted"; the own
// form's marks carried onto the word are "rejected" when they change nothing, else "corrected".
struct TashkeelDecision {
    std::string form;
    std::string_view action;
    friend bool operator==(const TashkeelDecision&, const TashkeelDecision&) = default;
};
[[nodiscard]] std::optional<TashkeelDecision> word_choice_decision(const TashkeelReviewWord& word);

// The own-form field edits whole clusters, a letter with the marks that follow it: the caret never
// stands between a letter and its marks, and Backspace or Delete takes the whole cluster. Given the
// text and caret (byte offsets) before a frame's edit and after the toolkit's own handling of it,
// the text and caret the field keeps.
struct FormFieldText {
    std::string text;
    std::size_t caret = 0;
    friend bool operator==(const FormFieldText&, const FormFieldText&) = default;
};
enum class FormFieldKey : std::uint8_t { None, Backspace, Delete };
[[nodiscard]] FormFieldText settle_form_field(std::string_view before, std::size_t caret_before, FormFieldText after,
                                              FormFieldKey key);

// The own-form field holds one short word, which the toolkit's field lays out left to right and
// edits by character index. For a word with right-to-left letters the field draws it as it reads
// and puts the caret and clicks by where each character stands. Indices count characters.
struct BidiWord {
    std::string display;                   // visual order, each right-to-left stretch kept in logical order
    std::vector<std::size_t> visual_order;  // the character drawn at each position from the left
    std::vector<bool> right_to_left;        // the character's embedding level is odd
    std::vector<bool> mark;                 // an Arabic mark, which takes no room of its own
    friend bool operator==(const BidiWord&, const BidiWord&) = default;
};
// None for a word the field draws as plain text: longer than 56 characters, without a right-to-left
// letter, or holding a control or a direction control character.
[[nodiscard]] std::optional<BidiWord> bidi_word_order(std::string_view word);
// Where each character stands, left and right from the word's left edge, in logical order; a mark
// gets an empty span at the left edge of the letter it sits on. `width` measures a text shaped in
// its direction. None when a stretch is made of marks only.
struct CharSpan {
    float left = 0;
    float right = 0;
    friend bool operator==(const CharSpan&, const CharSpan&) = default;
};
using TextWidth = float (*)(std::string_view text, bool rtl, const void* context);
[[nodiscard]] std::optional<std::vector<CharSpan>> bidi_word_spans(const BidiWord& order, std::string_view word,
                                                                   TextWidth width, const void* context);
// The caret's x, from the word's left edge, before character `index` in logical order (after the
// last one for the word's length).
[[nodiscard]] float bidi_caret_x(const BidiWord& order, const std::vector<CharSpan>& spans, std::size_t index);

// The word's sentence within its paragraph, at most 400 characters of it around the word, as a
// byte range of `text`; `start` and `end` may come in either order.
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};
[[nodiscard]] TextSpan tashkeel_preview_excerpt(std::string_view text, std::size_t start, std::size_t end);
// The range without white space at its ends; the start stays before `start_limit` and the end
// after `end_limit`.
[[nodiscard]] TextSpan trim_excerpt(std::string_view text, TextSpan range, std::size_t start_limit, std::size_t end_limit);
// The text with `form` in place of the word.
[[nodiscard]] std::string splice_form(std::string_view text, std::size_t start, std::size_t end, std::string_view form);

// "Marks added: {added}. Left unchanged: …" over the words' statuses.
[[nodiscard]] std::string tashkeel_summary_text(const std::vector<TashkeelReviewWord>& words);

// Whether a word of the review still waits for a decision; whether one may be gone to in
// [from, to); the paragraph the word lies in as the document has it now; whether Undo would take
// back the review's last apply (nothing was done since).
[[nodiscard]] bool tashkeel_review_pending(const TashkeelReview& review);
[[nodiscard]] bool tashkeel_eligible_between(const TashkeelReview& review, std::size_t from, std::size_t to);
[[nodiscard]] std::optional<std::string> tashkeel_word_paragraph(const AppState& state, const TashkeelReviewWord& w);
[[nodiscard]] bool tashkeel_can_undo(const AppState& state, const TashkeelReview& review);

// "Compact panel": reviews show in the side pane instead of the large window. Kept in the
// interface settings; a change applies to the review on show as well.
[[nodiscard]] bool tashkeel_compact(const AppState& state);
void set_tashkeel_compact(AppState& state, bool compact);

// The large window, over the dimmed program, while a review is open and the compact panel is off.
// Records "tashkeel.reading:<i>", "tashkeel.chip:<word>", "tashkeel.<action>" for its buttons
// and "tashkeel.mode:<ambiguous|full>".
void diacritics_review_window(AppState& state);

// The "Ending suggestions" window, beside the compact panel or alone once the review is gone, while
// the case endings of the last review start still belong to the document as it is; an edit, or
// closing the window, drops them. Records "tashkeel.endings", "tashkeel.ending:<i>" for each row
// and "tashkeel.endingReport:<i>" for its report button.
void diacritics_ending_suggestions(AppState& state);

// The keys of the large window, on the readings as they stand: Up and Down go round the list,
// Enter applies the one chosen, N, P and S move on, Escape closes, Ctrl+Z undoes the last apply.
struct TashkeelWindowKeys {
    bool down = false, up = false, enter = false, next = false, previous = false, skip = false, escape = false,
         undo = false;
};
[[nodiscard]] std::vector<TashkeelReviewStep> tashkeel_window_key_steps(const TashkeelWindowKeys& keys,
                                                                         std::size_t readings,
                                                                         std::optional<std::size_t> selected,
                                                                         bool finished, bool has_next,
                                                                         bool has_previous, bool can_undo);

// The review's keys on the page, for the writer who keeps typing in the document while the review
// is open: with Ctrl and Alt held, Up and Down step through the current word's readings, Enter
// applies the one chosen and the arrow that points forward in the interface's reading order (Right,
// or Left in the Arabic interface) goes to the next word, the other one to the previous word. Shift,
// or Ctrl without Alt, makes them the page's own keys again.
enum class TashkeelPageKey : std::uint8_t { NextWord, PreviousWord, Apply, PreviousReading, NextReading };
[[nodiscard]] std::optional<TashkeelPageKey> tashkeel_page_key(const KeyEvent& key, bool arabic_interface);
// The step a reading key takes on the word: Down from no choice takes the first reading, Up the
// last; neither goes past the ends. None for a word that cannot be chosen for.
[[nodiscard]] std::optional<TashkeelReviewStep> tashkeel_reading_key_step(const TashkeelReviewWord& word,
                                                                          TashkeelPageKey key);
// Called by the canvas for each key press while the document has the keyboard: a review key runs
// on the open review, and Escape ends the review (or its notice, or the network's pass it waits
// for). True when the key was the review's.
bool tashkeel_review_page_key(AppState& state, const KeyEvent& key);

// "Vowelize Selection": the engine adds the one vowel mark of the likeliest reading to each
// ambiguous word of the selection ("minimal"), or takes every vowel mark out of it ("remove").
// Offered only for a selection that holds an Arabic letter.
[[nodiscard]] bool vowelize_entry_shown(const engine::Session& session);
// Draws the entry and its submenu inside an open menu (the canvas's context menu, the tashkeel
// menu); true when one of its choices ran this frame. Records "menu:Vowelize Selection" and
// "menu:review.vowelize:<English label>" for its choices.
bool vowelize_selection_entry(AppState& state, bool rtl);
// Runs "review.vowelize" in `mode`; a refusal goes to the status line, and the document takes the
// keyboard back either way.
void run_vowelize(AppState& state, std::string_view mode);

// The pane, hosted with the other side panes while a review, its notice or its job is there.
// Records "tashkeel.reading:<i>", "tashkeel.<action>" for its buttons and "tashkeel.word:<word>"
// for the current word.
[[nodiscard]] bool diacritics_review_pane_open(const AppState& state);
void diacritics_review_pane(AppState& state);

}
