#pragma once

// Linking text boxes with the pointer: "ui.linkTextBox" waits for the next press on the canvas,
// which names the empty text box the selected box's text continues in. Escape cancels the wait.

#include "json/value.h"
#include "ui/shell/input.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// "ui.linkTextBox": starts waiting for the target (the selected text box is the source), or, when
// already waiting, stops. None for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> text_box_link_command(AppState& state,
                                                                                         std::string_view id,
                                                                                         const json::Value& params);

// Whether a link waits for its target (the ribbon's Create Link shows checked).
[[nodiscard]] bool text_box_link_pending(const AppState& state);

// The canvas event while a link waits: a press takes it (a link, or the notice that no text box was
// there), Escape cancels it. True when the event was the link's.
bool text_box_link_event(AppState& state, const InputEvent& event, bool press);

}
