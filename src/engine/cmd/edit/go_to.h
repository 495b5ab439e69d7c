#pragma once

// Go To (a page, a page relative to the caret's, a bookmark, a paragraph) and Go Back (the places
// last edited, newest first, in turn). Neither changes the document.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> go_to_commands();

}
