#pragma once

// Headers and footers by command: making, filling, entering, leaving and removing them, page
// numbers in them, moving between them and their distances; and the rule that a header or footer
// made only to be edited and left empty is never saved.

#include "doc/document.h"
#include "engine/command_spec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::engine {

struct Session;

// The parts the session made for editing that are still empty (one paragraph without text or
// objects), in the order they were made.
[[nodiscard]] std::vector<std::uint32_t> empty_created_header_footers(const Session& session);

// Clears every header and footer slot that names one of the ids, in every section, then removes
// those parts; whether any part was removed.
bool remove_story_parts(doc::Document& document, std::span<const std::uint32_t> ids);

// The copy of the document that saving writes when the session holds empty created parts; none
// when the document itself is to be written.
[[nodiscard]] std::optional<doc::Document> document_for_saving(const Session& session);

// The header and footer commands of the Insert tab and the Header & Footer tools, in table order.
[[nodiscard]] std::span<const CommandSpec> header_footer_commands();
// Text from File, the signature line and object, and Link to Previous with moving between the parts
// and their distances from the page edge: three places apart in the table.
[[nodiscard]] std::span<const CommandSpec> text_from_file_commands();
[[nodiscard]] std::span<const CommandSpec> object_insert_commands();
[[nodiscard]] std::span<const CommandSpec> header_footer_tool_commands();

}
