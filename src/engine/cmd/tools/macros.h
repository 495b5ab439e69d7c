#pragma once

// Macros: named lists of command steps, recorded from what the user runs or defined outright, and
// replayed through the executor so every step is checked, undone and recorded as if typed.

#include "engine/command_spec.h"
#include "json/value.h"

#include <optional>
#include <span>

namespace calvera::engine {

struct MacroStep;

// One element of a "steps" array: an object whose "command" is a text; "params" defaults to {}.
[[nodiscard]] std::optional<MacroStep> macro_step_from_json(const json::Value& value);
[[nodiscard]] json::Value macro_step_to_json(const MacroStep& step);

[[nodiscard]] std::span<const CommandSpec> macro_commands();

}
