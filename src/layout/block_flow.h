#pragma once

// Blocks poured into one box of a given width without a bottom limit: headers, footers, note
// separators, notes, text boxes and table cells. Items are relative to the box's top-left corner;
// the caller moves them into place. The body is cut into pages elsewhere.

#include "doc/document.h"
#include "doc/section.h"
#include "layout/cell_text.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"
#include "layout/table/table_layout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// Where the box sits on a page, for anchors that refer to the page.
struct FlowArea {
    const doc::SectionProps* section = nullptr;
    float origin_x = 0;
    float origin_y = 0;
    std::uint32_t page_number = 1;  // only whether it is odd matters
    bool mirrored = false;
};

struct BlockFlow {
    std::vector<PageItem> items;
    float height = 0;        // the flow position after the last block, not below 0
    float float_bottom = 0;  // lowest bottom of the frames placed in the flow
    float last_top = 0;      // where the slot of the last block began
};

// `page_floats_apart`: the blocks are a cell of a body table, whose floats that are not laid out
// in their cell the page places after the table (they are left out here).
void layout_blocks(BlockFlow& out, LayoutState& state, doc::StoryRef story, const doc::BlockList& blocks,
                   std::span<const std::uint32_t> path_prefix, float width, bool in_cell, const CellText* cell,
                   std::size_t depth, const std::optional<FlowArea>& area, bool page_floats_apart = false);

// Table layout whose cells' content is poured by layout_blocks in cell mode.
[[nodiscard]] const TableEnv& block_flow_table_env();

// Appends the shading, a line run of lines [first_line, end_line) at origin (x, y) and the borders
// of that piece of the paragraph; `width` is the width it was laid out at.
void emit_paragraph_items(std::vector<PageItem>& items, doc::StoryRef story, std::span<const std::uint32_t> path,
                          const SharedParaLayout& para, float x, float y, float width, std::size_t first_line,
                          std::size_t end_line);

// The label a paragraph's numbering gives it (its own, else its style's), advancing the counters.
[[nodiscard]] std::optional<doc::ListLabel> paragraph_list_label(LayoutState& state,
                                                                 const doc::ResolvedParaFormat& format);

// The paragraph's effective format through the run's style resolver.
[[nodiscard]] doc::ResolvedParaFormat resolve_paragraph_format(LayoutState& state, const doc::ParaProps& props);

// The width of a frame paragraph without its own `w`: its widest line plus the positive indents.
[[nodiscard]] float frame_content_width(const ParaLayout& para);

// Distance from the top of `first` to the bottom of line `end` - 1.
[[nodiscard]] float lines_extent(const ParaLayout& para, std::size_t first, std::size_t end);

}
