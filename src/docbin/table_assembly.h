#pragma once

// The paragraphs of a story grouped into tables, rows and cells by their table modifiers.

#include "docbin/story.h"
#include "doc/block.h"

#include <vector>

namespace calvera::docbin {

[[nodiscard]] doc::BlockList assemble_doc_blocks(std::vector<ParagraphRecord> records);
[[nodiscard]] std::vector<float> grid_from_boundaries(const std::vector<float>& boundaries);

}
