#pragma once

// The page and paragraph commands of the Insert tab (page break, blank page, drop cap, horizontal
// line) and the symbol command.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> insert_commands();

}
