#pragma once

// Content controls on save: the start of a w:sdt with its properties, and the plan of one block
// list that decides which controls wrap whole blocks and which markers stand inside paragraphs.

#include "doc/block.h"
#include "doc/content_control.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

// The end of every content control, around blocks or inside a paragraph.
inline constexpr std::string_view kControlEnd = "</w:sdtContent></w:sdt>";

// w:sdt, the complete w:sdtPr, the kept end properties and the start of w:sdtContent.
void write_control_start(std::string& out, const doc::ContentControl& control);

struct ControlPlan {
    std::vector<std::vector<const doc::ContentControl*>> opens;  // per block: started before it, outermost first
    std::vector<std::uint32_t> closes;                           // per block: block-level ends after it
    std::vector<std::pair<std::uint32_t, std::uint64_t>> markers;  // inline markers written, (block, offset), sorted
};

// Only the top-level blocks are examined; cells are planned when their own lists are written. The
// plan points into `blocks`, which must outlive it.
[[nodiscard]] ControlPlan plan_content_controls(const doc::BlockList& blocks);
// The inline marker offsets of block k, ascending.
[[nodiscard]] std::vector<std::uint64_t> block_marker_offsets(const ControlPlan& plan, std::uint32_t k);

}
