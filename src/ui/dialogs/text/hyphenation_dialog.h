#pragma once

// The Manual Hyphenation dialog walks the document word by word: each word the layout could break
// at a line end is selected in the document and offered with its hyphenation points; "Yes" puts an
// optional hyphen at the chosen point, "No" goes on to the next word. The walk is a stepper over
// "layout.manualHyphenation"; its form is the dialog's JSON form:
//   word        the word now offered
//   candidates  its hyphenation points, in characters from its start, ascending
//   word_pos    the word's start position (an object with an "off" byte offset) or null
//   selected    the point the user chose, in characters
//   done        the walk has reached the end of the document

#include "doc/props/bounds.h"
#include "ui/dialogs/dialog.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The Hyphenation options: whether the document hyphenates itself, whether words in capitals are
// hyphenated, the hyphenation zone and the most lines in a row that may end in a hyphen. Its JSON
// form, read from the document's settings when it opens:
//   auto   the document hyphenates automatically
//   caps   words in capitals are hyphenated
//   zone   the hyphenation zone in the display unit
//   limit  the most consecutive hyphenated lines, 0 for no limit
// OK (and "Manual…", which then opens the Manual Hyphenation dialog in its place) applies it
// through "layout.hyphenation".
inline constexpr float kMaxHyphenationZone = doc::kMaxLength;  // points: 22 inches, as the command keeps it
inline constexpr unsigned kMaxConsecutiveHyphens = 99;

// How the limit field shows its value: `no_limit` below one half, else the whole number.
[[nodiscard]] std::string hyphen_limit_text(double value, std::string_view no_limit);
[[nodiscard]] Dialog hyphenation_dialog_open(AppState& state);
// The command's parameters: the zone in points (`points_per_unit` to a display unit, raised to 0
// when negative, null when not finite) and the limit kept within 0..99.
[[nodiscard]] json::Value hyphenation_params(const json::Value& form, float points_per_unit);
bool hyphenation_dialog_body(AppState& state, Dialog& dialog);

// A copy of `position` (an empty object when it is none) with its "off" set to `off`.
[[nodiscard]] json::Value position_with_offset(const json::Value& position, std::uint64_t off);

// One search from `from`, selecting the word found.
[[nodiscard]] Dialog manual_hyphenation_step(AppState& state, const json::Value& from);
// The first step: from the selection's start, or from the document's start with a bare caret.
[[nodiscard]] Dialog manual_hyphenation_start(AppState& state);
// "No": the next step after the offered word.
void manual_hyphenation_skip(Dialog& dialog, AppState& state);
// "Yes": inserts the optional hyphen at the chosen point, then steps on. A refused command shows
// its error as a notice and leaves the form as it was.
void manual_hyphenation_accept(Dialog& dialog, AppState& state);

bool manual_hyphenation_dialog_body(AppState& state, Dialog& dialog);

}
