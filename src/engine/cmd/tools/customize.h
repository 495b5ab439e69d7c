#pragma once

// Customize Ribbon and Customize Keyboard: the session's arrangement of the ribbon, the Quick
// Access Toolbar and the keys, changed by actions and answered with the state after them.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> customize_commands();

}
