#pragma once

// The phonetic guide: a small reading text set over a stretch of base text, held as one ruby
// object that stands in the paragraph in place of the base text.

#include "engine/command_spec.h"
#include "json/value.h"

#include <span>

namespace calvera::engine {

struct Session;

// {"base", "ruby", "align", "size", "offset", "existing"}: the guide the selection designates, or
// what a new one over the selected text would start from.
[[nodiscard]] json::Value phonetic_guide_state(const Session& session);

[[nodiscard]] std::span<const CommandSpec> phonetic_guide_commands();

}
