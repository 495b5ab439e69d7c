#pragma once

// The thesaurus command: words of like meaning for a word, from the built-in thesaurus.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> thesaurus_commands();

}
