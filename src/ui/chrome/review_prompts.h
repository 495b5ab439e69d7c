#pragma once

// The rows of the diacritics review: the candidate forms as large buttons, the user's own form, and
// the rows of Next, Previous, Skip, Apply and Close; and the keys that do the same. The widgets
// never change the document or the review's place: each frame they append what was asked to a list
// the pane carries out after drawing.

#include "ui/shell/input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class TashkeelReviewActionKind : std::uint8_t { Choose, UseMyForm, ApplyHere, LeaveUnchanged, Skip, Next, Previous, Close };

struct TashkeelReviewAction {
    TashkeelReviewActionKind kind = TashkeelReviewActionKind::Next;
    std::size_t candidate = 0;  // the chosen form, for Choose
    friend bool operator==(const TashkeelReviewAction&, const TashkeelReviewAction&) = default;
};

// The pane's focusable widgets as this frame drew them; the keys of the next frame read them.
struct ReviewFocusLists {
    std::vector<std::string> widgets;    // every focusable widget
    std::vector<std::string> navigable;  // those on which plain keys navigate: the candidate buttons
    friend bool operator==(const ReviewFocusLists&, const ReviewFocusLists&) = default;
};

enum class ReviewKey : std::uint8_t { Next, Previous, Apply, Skip, Close, Up, Down };

// Which keys apply: none of the pane's widgets has the keyboard (the document-wide shortcuts), a
// candidate button has it, or another widget of the pane (the own-form field, where letters type).
enum class ReviewKeyContext : std::uint8_t { Document, Candidate, Field };

// The keys of `events` bound in the context, each binding reported once however often it was
// pressed, in the order of the binding table; the matched presses are taken out of `events` so no
// other widget sees them. Forward and backward follow the reading direction: in the Arabic
// interface the left arrow goes forward.
[[nodiscard]] std::vector<ReviewKey> review_key_actions(std::vector<InputEvent>& events, ReviewKeyContext context,
                                                        bool interface_rtl);

// The form the user typed is one the word can take: the same letters, only other marks.
[[nodiscard]] bool own_form_keeps_letters(std::string_view word, std::string_view form);

// ---- The rows, drawn into the current window ----

void review_nav_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool next_enabled, bool previous_enabled);
void review_skip_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool previous_enabled, bool next_enabled);
void review_decision_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool apply_enabled);
void review_candidate_row(std::vector<TashkeelReviewAction>& actions, ReviewFocusLists& focus, bool rtl, std::string_view form,
                          std::string_view note, bool selected, std::size_t index, bool chosen_before);
// `typed` is edited in place.
void review_own_form_row(std::vector<TashkeelReviewAction>& actions, ReviewFocusLists& focus, bool rtl, std::string_view word,
                         std::string& typed);

}
