#pragma once

// The custom dictionary's own commands: importing a word-per-line file in two steps (a preview,
// then the merge with the preview's token), exporting a sorted copy, and replacing one word.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> dictionary_commands();

}
