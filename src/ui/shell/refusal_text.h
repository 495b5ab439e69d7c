#pragma once

// The words a form shows for a command's refusal. A command refused for want of something (no
// object selected, no table at the caret) carries its availability's reason, which the interface
// translates as it does for a greyed button; the other kinds carry the engine's own text, shown as
// it is.

#include "engine/command_error.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// `command` is the command that was run and refused with `error`.
[[nodiscard]] std::string refusal_text(const AppState& state, std::string_view command,
                                       const engine::CommandError& error);

}
