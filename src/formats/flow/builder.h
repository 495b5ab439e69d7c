#pragma once

// The flow model into the document model: every text-format reader ends here, so all of them give
// documents of one shape (heading, title, quote, code and list-paragraph styles, one list definition
// per run of list items, tables on the page's text width, pictures in the media map, tracked
// changes in the revision list). Nothing fails: out-of-range values are clamped, and counts past
// the bounds of formats/flow/limits.h are dropped.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/section.h"
#include "formats/flow/flow_model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::formats::flow {

[[nodiscard]] doc::Document blocks_to_document(const FlowDoc& flow, const doc::SectionProps& section);

// Converts blocks into an existing document (the sub-stories of a reader); revisions, pictures and
// list definitions made on the way go into that document. Never empty.
[[nodiscard]] doc::BlockList rtf_blocks_to_document(doc::Document& document, std::span<const FlowBlock> blocks);

// The kind each level 0..8 of a list was first seen with; none defers to the list's own kind.
using RecordedListKinds = std::array<std::optional<ListKind>, 9>;

// One level per index of [first, end): a copy of the index's level from the numbered or the bullet
// template, as the recorded kind (or the list's own) selects; a default numbered level with the
// text "%1." when that template has no such level.
[[nodiscard]] std::vector<doc::Level> list_levels_from_templates(std::span<const doc::Level> numbered,
                                                                 std::span<const doc::Level> bullet,
                                                                 const RecordedListKinds& recorded, ListKind own,
                                                                 std::uint8_t first, std::uint8_t end);

// Whether any paragraph is of kind Code, in table cells too (down to the table depth limit).
[[nodiscard]] bool blocks_contain_code(std::span<const FlowBlock> blocks);

}
