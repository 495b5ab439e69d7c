#pragma once

// The value combo of the review and references forms: a combo box bound to a text member of the
// form, showing the translated label of the choice whose value equals the member (nothing when
// none does) and storing the value of the choice picked. Each choice is recorded as the widget
// "dialog:" id "." value while the list is open, so the window tests pick them by value.

#include "json/value.h"
#include "ui/widgets/dialog_buttons.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct FormChoice {
    std::string_view value;
    std::string_view label;  // English; shown translated
};

// The label of `value` among `choices`, untranslated; empty when none matches.
[[nodiscard]] std::string_view choice_label(std::span<const FormChoice> choices, std::string_view value);

// True when a choice was picked this frame; a combo that is not `enabled` is greyed and keeps its value.
bool choice_combo(AppState& state, std::string_view id, std::span<const FormChoice> choices, json::Value& form,
                  std::string_view key, float width = 150, bool enabled = true);

// The bool member `key` of the form; `fallback` when absent or of another type.
[[nodiscard]] bool form_flag(const json::Value& form, std::string_view key, bool fallback);
// A radio button bound to the text member `key`: selected while it equals `value`, and a click
// stores `value`. Recorded as "dialog:" id with its checked state.
bool form_radio(AppState& state, std::string_view id, std::string_view english, json::Value& form, std::string_view key,
                std::string_view value, bool align_end = true);
// A radio button with its translated label; in Arabic the label comes first and the button at its
// right, and with `align_end` the pair ends at the right edge. True when clicked. Recorded as
// "dialog:" id, checked while `on`.
bool mirrored_radio(AppState& state, std::string_view id, std::string_view english, bool on, bool align_end = true,
                    bool enabled = true);

// Records the last item drawn under "dialog:" + id with whether it took input and was checked.
void record_form_control(AppState& state, std::string_view id, bool enabled, bool checked = false);

// The closing row of these forms: "OK" (greyed and deaf while not `ok_enabled`) and "Cancel",
// recorded as "dialog:" prefix ".ok" and ".cancel"; Enter and Escape count while no field is active.
[[nodiscard]] DialogButtons form_ok_cancel(AppState& state, std::string_view prefix, bool ok_enabled,
                                           std::string_view ok_caption = "OK");

// The translated hint of a text field as the field shows it (shaped, without the id part of a
// widget label); empty for an empty text.
[[nodiscard]] std::string form_hint(std::string_view english);

// Cells drawn two to a row in columns of equal width (the first of each pair at the right in
// Arabic), as the check boxes of the show and comparison settings stand.
void two_column_cells(std::string_view id, const std::vector<std::function<void()>>& cells);

}
