#pragma once

// The equation commands: inserting equations and editing them at a caret inside their tree of
// math nodes, their display, justification and numbering, and queries of them.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> equation_command_specs();

}
