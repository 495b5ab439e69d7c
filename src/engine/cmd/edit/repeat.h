#pragma once

// Repeat: the last document-changing command runs again, through the executor, with the
// parameters it was given.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> repeat_commands();

}
