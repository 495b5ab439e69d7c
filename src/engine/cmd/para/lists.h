#pragma once

// Lists as the commands make them: a new definition with its list instance, the levels in force
// for a list, and numbering a paragraph.

#include "doc/document.h"
#include "doc/lists/numbering.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace calvera::engine {

// Adds a definition with the levels and a list instance for it; returns the new list id.
[[nodiscard]] std::uint32_t add_list(doc::Document& document, std::vector<doc::Level> levels,
                                     base::OptStr name = {});
// The level as the list uses it: the instance's override, else the definition's; none when the
// list, its definition or the level is missing.
[[nodiscard]] const doc::Level* list_level(const doc::Numbering& numbering, std::uint32_t num, std::uint8_t level);
// The first list whose first level has the format and text of `first`.
[[nodiscard]] std::optional<std::uint32_t> find_list_like(const doc::Numbering& numbering, const doc::Level& first);

}
