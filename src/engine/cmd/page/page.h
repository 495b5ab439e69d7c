#pragma once

// Page setup of the Layout tab: the sections the selection touches and the commands that change
// their margins, orientation, paper, vertical alignment, direction and first page, and the
// direction of the whole document.

#include "doc/section.h"
#include "doc/story.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// Turns the section's page to portrait or landscape: the sides change places and the margins turn
// with the paper, the top margin going to the left in landscape. A page already turned that way
// is left alone.
void turn_section_page(doc::SectionProps& section, bool landscape);

// A copy of the section at the caret; the default section when the document has none.
[[nodiscard]] doc::SectionProps section_at_caret(const Session& session);
// Positions in the document's section list (doc::section_list) of the sections the selection
// touches, in document order.
[[nodiscard]] std::vector<std::size_t> sections_in_selection(const Session& session);

// The position in the section list of the section that holds the caret's top-level block.
[[nodiscard]] std::size_t caret_section_position(const Session& session);
// The properties of the section at that position of `sections` (doc::section_list of the session's
// document), for writing: the record of its section-ending paragraph, or the document's last section.
[[nodiscard]] doc::SectionProps& section_props_mut(Session& session, const std::vector<doc::SectionEntry>& sections,
                                                   std::size_t position);

// Writes the column layout into every section the selection touches; the caret section's JSON.
json::Value apply_columns_to_selection(Session& session, const doc::Columns& columns);

// What the ribbon, the menu bar and the canvas show as the active preset: "one", "two", "three",
// "left" or "right" for the caret section's columns, the margin preset's name, and the text
// direction in force at the caret (the caret cell's inside a table).
[[nodiscard]] std::optional<std::string_view> columns_state_name(const Session& session);
[[nodiscard]] std::optional<std::string_view> margins_preset_name(const Session& session);
[[nodiscard]] doc::TextDirection text_direction_at_caret(const Session& session);

// The grid of a section with what it gives at that default font size: type, line and character
// pitch, lines per page and characters per line.
[[nodiscard]] json::Value document_grid_summary(const doc::SectionProps& section, float font_size);

// The page-setup commands of the Layout tab, in the three places the table gives them.
[[nodiscard]] std::span<const CommandSpec> layout_commands();
[[nodiscard]] std::span<const CommandSpec> section_layout_commands();
[[nodiscard]] std::span<const CommandSpec> page_direction_commands();

}
