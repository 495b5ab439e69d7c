#pragma once

// The "edit." command list: undo and redo with the history commands. The clipboard, find and
// format-painter commands join the list as they are written.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> edit_commands();

}
