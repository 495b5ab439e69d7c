#pragma once

// The Paragraph dialog: direction, alignment, indents, spacing, pagination and Asian typography of
// the selected paragraphs on three pages. Values the paragraphs disagree on are listed in "mixed"
// and left alone unless the user sets them; OK sends one "para.set" with what changed.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>

namespace calvera::ui {

struct AppState;

// Points per unit of the interface's measurement unit (72 per inch, 28.346457 per centimetre, ...).
[[nodiscard]] float points_per_unit(const AppState& state);

// The form for the selected paragraphs (or the caret's), on page `page`; none without a paragraph.
[[nodiscard]] std::optional<Dialog> paragraph_dialog_for_selection(AppState& state, int page);

// The form as "para.set" keys: lengths in points, line spacing as a multiple.
[[nodiscard]] json::Value paragraph_form_map(const json::Value& form, float points_per_unit);

// The parameters of "para.set" for the edited form ({"props", "onPage"}), none when nothing changed.
[[nodiscard]] std::optional<json::Value> paragraph_set_params(const Dialog& dialog, float points_per_unit);

bool paragraph_dialog_body(AppState& state, Dialog& dialog);

}
