#pragma once

// The ink tools that set the session's drawing tools only: choosing the select tool and a pen,
// each pen's colour and width, the Ink to Shape switch and Hide Ink. They change no document.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> ink_tool_commands();

}
