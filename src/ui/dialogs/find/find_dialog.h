#pragma once

// Find and Replace with its Go To tab. The dialog never searches by itself: each button runs an
// "edit." command with one parameter object built from the form, and shows what comes back.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The form on the page "find", "replace" or "goTo", from the selection and the last search.
[[nodiscard]] Dialog find_dialog_for_page(AppState& state, std::string_view page);

// The parameters of "edit.findNext", "edit.replace" and "edit.replaceAll": every key always present.
[[nodiscard]] json::Value find_params(const AppState& state, const json::Value& form);

// What "Go To" sends for the typed page target: {"page": n}, {"pageBy": n}; none for a target that
// is no page number (the caller shows the hint).
[[nodiscard]] std::optional<json::Value> goto_page_params(std::string_view target);

// The codes of the "Special" menu for the field and the wildcards setting: (name, code) pairs.
struct SpecialCode {
    std::string_view name;
    std::string_view code;
};
[[nodiscard]] std::span<const SpecialCode> special_codes(bool replace_field, bool wildcards);

bool find_dialog_body(AppState& state, Dialog& dialog);

}
