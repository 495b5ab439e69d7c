#pragma once

// The "edit." command list: undo and redo with the history commands. The clipboard, find and
// replace, go-to, format-painter and repeat commands of the area have modules of their own.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> edit_commands();

}
