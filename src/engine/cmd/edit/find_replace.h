#pragma once

// The find and replace commands of the "edit." list: Find, Advanced Find, Find Next and Previous,
// Replace, Replace All and the Find and Replace dialog. They fill the session's find state from
// their parameters, run the engine of engine/find.h and move the selection to its matches.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> find_replace_commands();

}
