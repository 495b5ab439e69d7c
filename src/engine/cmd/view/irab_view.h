#pragma once

// The i'rab view's switches: whether the grammatical analysis is shown over Arabic text, what its
// colours mark, and whether its legend and its panel are shown. They live in the editing
// preferences (`Options::irab`), so the desktop keeps them across a restart; none of them changes
// the document.

#include "engine/command_spec.h"
#include "engine/options.h"
#include "json/value.h"

#include <span>

namespace calvera::engine {

// {"layer": "parts" | "roles" | "both", "legend": bool, "on": bool, "panel": bool}.
[[nodiscard]] json::Value irab_prefs_json(const IrabPrefs& prefs);

// "view.irab", "view.irabState", "irab.pick", "irab.forget" and "irab.undoPick".
[[nodiscard]] std::span<const CommandSpec> irab_view_commands();

}
