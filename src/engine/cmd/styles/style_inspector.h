#pragma once

// The style inspector: which paragraph and character styles apply where the selection begins,
// which direct properties really change the formatting on top of them, and clearing one of the
// four levels of formatting.

#include "engine/command_spec.h"
#include "json/value.h"

#include <span>

namespace calvera::engine {

struct Session;

// {"paragraph": {style, styleName, direct}, "character": {style, styleName, direct}}; never fails
// and changes nothing.
[[nodiscard]] json::Value inspect_styles(const Session& session);

// "styles.inspector", "styles.inspect", "styles.inspectorClear".
[[nodiscard]] std::span<const CommandSpec> style_inspector_commands();

}
