#pragma once

// The page and paragraph commands of the Insert tab (page break, blank page, drop cap, horizontal
// line) and the symbol command.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

// Blank pages, symbols and drop caps with lines: three places apart in the table.
[[nodiscard]] std::span<const CommandSpec> page_insert_commands();
[[nodiscard]] std::span<const CommandSpec> symbol_insert_commands();
[[nodiscard]] std::span<const CommandSpec> decoration_insert_commands();

}
