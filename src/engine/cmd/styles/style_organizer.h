#pragma once

// The style organizer: the styles of the document and of another file side by side, styles copied
// from that file, and custom styles renamed.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <span>

namespace calvera::engine {

// {"id", "name", "type", "builtIn"} of every style, by name in byte order, equal names in sheet order.
[[nodiscard]] json::Value style_summaries(const doc::Document& document);

// "styles.organizer", "styles.copyFrom" and "styles.rename".
[[nodiscard]] std::span<const CommandSpec> style_organizer_commands();

}
