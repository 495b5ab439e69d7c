#pragma once

// Page setup of the Layout tab: the sections the selection touches and the commands that change
// their margins, orientation, paper, vertical alignment, direction and first page.

#include "doc/section.h"
#include "engine/command_spec.h"

#include <cstddef>
#include <span>
#include <vector>

namespace calvera::engine {

struct Session;

// A copy of the section at the caret; the default section when the document has none.
[[nodiscard]] doc::SectionProps section_at_caret(const Session& session);
// Positions in the document's section list (doc::section_list) of the sections the selection
// touches, in document order.
[[nodiscard]] std::vector<std::size_t> sections_in_selection(const Session& session);

// "layout.margins" to "layout.section", those of them written so far, in table order.
[[nodiscard]] std::span<const CommandSpec> layout_commands();

}
