#pragma once

// How a text box shows its story: the direction of its text, where its lines sit, and the links
// that let its text run on into another, empty box.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> text_box_commands();

}
