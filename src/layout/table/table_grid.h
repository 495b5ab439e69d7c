#pragma once

// The columns of a laid-out table: how many, how wide (from the grid, the preferred widths, the
// overflow limits and the content of auto-fit tables), where each starts, and where the table's
// left edge lies in the space it is given. Also the small queries around them that the block flow
// and the table commands share: cell margins, the start columns of a row's cells and the list
// level of a paragraph.

#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "doc/table.h"
#include "doc/styles/table_style.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// Top, left, bottom, right, as cell and table margins are stored.
using CellMargins = std::array<float, 4>;
inline constexpr CellMargins kDefaultCellMargins = {0, 5.4F, 0, 5.4F};

// Tables nest at most this deep; a table at depth 1 stands outside any table.
inline constexpr std::uint32_t kMaxTableDepth = 9;

struct TableGrid {
    std::vector<float> widths;   // one per column, at least one column
    std::vector<float> offsets;  // widths.size() + 1 running sums from 0; the last is `width`
    CellMargins margins = kDefaultCellMargins;  // for cells without margins of their own
    float x = 0;                 // the left edge from the left of the available space; may be negative
    float width = 0;
};

// The larger of the grid's length and the widest row's span sum, at least 1. Rows' skipped grid
// columns play no part: every row's first cell starts at column 0.
[[nodiscard]] std::size_t table_column_count(const doc::Table& table);

// `style` is the table's resolved style or none; `reference_width` stands in for the available
// width in percentages of a table at depth 1.
[[nodiscard]] TableGrid table_grid(LayoutState& state, const doc::Table& table, const doc::ResolvedTableStyle* style,
                                   float available, std::uint32_t depth, std::optional<float> reference_width);

// The table's margins: its own, else its style's, else the defaults.
[[nodiscard]] CellMargins table_cell_margins(const doc::TableProps& props, const doc::ResolvedTableStyle* style);
// The margins of the cell at (row, column), the column being the cell's index in its row; a cell
// that does not exist gets the table's.
[[nodiscard]] CellMargins cell_margins(const doc::Document& document, const doc::Table& table, std::size_t row,
                                       std::size_t column);
// What older compatibility modes shift tables by: the left margin of the first cell of the first
// row, else the table's.
[[nodiscard]] float first_cell_left_margin(const doc::Document& document, const doc::Table& table);

// The paragraph's own list reference, else its style's; none for no list or list 0.
[[nodiscard]] std::optional<doc::NumRef> paragraph_num_ref(const doc::Document& document,
                                                           const doc::Paragraph& paragraph);
// The level definition that applies to the paragraph: the list's override of that level, else its
// definition's level; none when the list, the definition or the level does not exist.
[[nodiscard]] std::optional<doc::Level> paragraph_list_level(const doc::Document& document,
                                                             const doc::Paragraph& paragraph);

// The start column of every cell outside vertical merges; `column` runs on across the row and is
// left after its last cell.
[[nodiscard]] std::vector<std::uint64_t> row_cell_start_columns(std::span<const doc::Cell> cells,
                                                                std::uint64_t& column);

// Per row, the start columns of its cells that continue a vertical merge.
[[nodiscard]] std::vector<std::vector<std::uint64_t>> continuation_columns(std::span<const doc::Row> rows);

// Each finite value clamped to 0..1584 (others 0), and each maximum raised to its minimum.
[[nodiscard]] std::vector<ContentWidths> clean_extents(std::span<const ContentWidths> extents);

}
