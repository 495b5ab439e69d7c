#pragma once

// The format painter: it takes the direct character and paragraph formatting at the selection and
// paints it onto other text, once or, when sticky, until it is switched off.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> format_painter_commands();

}
