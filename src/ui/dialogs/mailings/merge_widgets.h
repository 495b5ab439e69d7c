#pragma once

// The pieces the mail merge dialogs draw with: their buttons (recorded as "dialog:" id for the
// control channel), a drop-down of texts shown as they are (the recipient list's field names),
// and the filter and sort grids of the recipient list.

#include "json/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;
struct RecipientListForm;

// The texts of a JSON array (an entry of another type as the merge list holds it), and back.
[[nodiscard]] std::vector<std::string> json_texts(const json::Value* array);
[[nodiscard]] json::Value texts_json(const std::vector<std::string>& texts);

// A button with its translated caption; true when clicked while enabled.
bool merge_button(AppState& state, std::string_view id, std::string_view english, bool enabled = true);
// The small "×" of a row, with its translated hover text.
bool merge_small_button(AppState& state, std::string_view id, bool enabled, std::string_view hover);
// A button drawn selected while `on`; true when clicked.
bool merge_toggle_button(AppState& state, std::string_view id, std::string_view english, bool on);

struct TextChoice {
    std::string value;
    std::string shown;  // already translated, or the value itself
};
// A drop-down `width` px wide showing `current`'s entry (or `closed` when none matches); each
// entry is recorded as "dialog:" id "." value while the list is open. The value picked, or none.
[[nodiscard]] std::optional<std::string> text_combo(AppState& state, std::string_view id,
                                                    const std::vector<TextChoice>& choices, std::string_view current,
                                                    std::string_view closed, float width, bool enabled = true);

// The field names of the list as choices, with "(none)" first when `none` is offered.
[[nodiscard]] std::vector<TextChoice> field_choices(const std::vector<std::string>& fields, bool none);

// The grid "recipient_filter": a header row and one row per rule (join, field, comparison, value,
// remove); and "recipient_sort": "Sort by" and two "Then by" levels with a field and a direction.
void recipient_filter_rows(AppState& state, RecipientListForm& form);
// The width the filter's grid takes, which the dialog makes room for while it shows.
[[nodiscard]] float recipient_filter_width();
void recipient_sort_rows(AppState& state, RecipientListForm& form);

}
