#pragma once

// The style dialogs: Create New Style (a paragraph style from the caret's paragraph), Modify Style
// (name, font, size, bold, italic, colour and spacing of a style) and Manage Styles (the list with
// its description, visibility switches and the ways into the other two). New and Modify opened
// from Manage Styles go back to it when they close.

#include "ui/dialogs/dialog.h"
#include "json/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The Modify Style form of the style with exactly this id, filled with its effective look; none
// when the document has no such style.
[[nodiscard]] std::optional<Dialog> style_form_for(const AppState& state, std::string_view id);
[[nodiscard]] Dialog new_style_dialog(std::string_view based_on, bool back_to_manage);
[[nodiscard]] Dialog manage_styles_dialog(std::string_view selected, bool alphabetical = false);

// What OK sends: "styles.modify" parameters of a Modify Style form.
[[nodiscard]] json::Value modify_style_params(const json::Value& form);
// The problem with a Modify Style form's typed values, translated; none when it can be sent.
[[nodiscard]] std::optional<std::string> modify_style_problem(const Dialog& dialog);
// The one-line description of a Manage Styles entry, translated.
[[nodiscard]] std::string style_description(const json::Value& entry);
// The type mark of a list row: "⊞" table, "¶a" linked, "a" character, "¶" anything else.
[[nodiscard]] std::string_view style_type_mark(std::string_view type);

// The longest style name the dialogs accept, in bytes.
inline constexpr std::size_t kMaxStyleNameBytes = 253;

// A font name field of `width` px with the installed families under its arrow, typed names kept
// as typed; its list is recorded as "dialog:" + id + ".list".
void style_font_field(AppState& state, std::string_view id, std::string& value, float width);

// By name: "newStyle", "modifyStyle" (the caret's paragraph style), "manageStyles".
[[nodiscard]] std::optional<Dialog> style_dialog_open(AppState& state, std::string_view name);

bool new_style_dialog_body(AppState& state, Dialog& dialog);
bool modify_style_dialog_body(AppState& state, Dialog& dialog);
bool manage_styles_dialog_body(AppState& state, Dialog& dialog);

}
