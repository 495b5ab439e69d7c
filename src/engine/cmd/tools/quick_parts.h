#pragma once

// Quick Parts (content kept under a name for the session and inserted again) and the search of the
// command table behind the title bar's search box.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> tools_search_commands();
[[nodiscard]] std::span<const CommandSpec> quick_parts_commands();

}
