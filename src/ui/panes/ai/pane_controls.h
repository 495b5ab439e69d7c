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
// The text broken at spaces into lines no wider than `width`.
[[nodiscard]] std::string wrapped(std::string_view text, float width, bool rtl);

}
