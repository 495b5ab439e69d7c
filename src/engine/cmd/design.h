#pragma once

// The Design tab's document formatting commands.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

// "design.effects", which stands with the tools table.
[[nodiscard]] std::span<const CommandSpec> design_effects_commands();

}
