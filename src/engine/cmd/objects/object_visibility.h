#pragma once

// What the selection pane changes about the objects it lists: showing and hiding one object or all
// of them, and the name an object is listed under.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

// arrange.setHidden, arrange.showAll, arrange.hideAll and arrange.rename.
[[nodiscard]] std::span<const CommandSpec> object_visibility_commands();

}
