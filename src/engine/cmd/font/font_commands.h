#pragma once

// Fonts the user adds: adding a font file (from its bytes, a path, or a file the interface lets the
// user pick), listing and removing the added fonts, and asking the interface to load the fonts
// installed on the system.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> font_commands();

}
