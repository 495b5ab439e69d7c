#pragma once

// The controls the assistant's and the translation panels share: their buttons, a framed box of
// text in either script, and a message wrapped to the panel's width.

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr float kPaneButtonMinWidth = 84;

// A button recorded as the dialog control `id`; `accent` marks the panel's main action.
bool pane_button(AppState& state, std::string_view english, std::string_view id, bool enabled, bool accent);
// Text of either script in a framed box, each line from the edge its script reads from.
void text_box(AppState& state, std::string_view id, std::string_view text, float width);
// The caption, then a drop-down of the translation languages by name, bound to the language code;
// the drop-down is recorded as `id`, each entry as `id` "=" code. True when the code differs after
// the frame from before it, so picking the language already chosen is no change.
bool language_picker_row(AppState& state, std::string_view id, std::string_view caption, std::string& code,
                         bool disabled);
// The text broken at spaces into lines no wider than `width`.
[[nodiscard]] std::string wrapped(std::string_view text, float width, bool rtl);

}
