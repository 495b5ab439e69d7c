#pragma once

// Table layout: the columns (table_grid.h), then every row and cell: each cell's content through
// the block flow at the cell's content width (turned a quarter for vertical text), the row heights
// with exact and minimum heights and vertical merges, and the items that draw it: shading, the
// content, border lines and one CellBox per cell that hit testing, selection and the table
// commands find cells by.

#include "doc/document.h"
#include "doc/table.h"
#include "layout/cell_text.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// Where a cell's items lie in its row's item list, and what row splitting needs of its content.
struct CellSlot {
    std::uint32_t flows = 0;   // 1: not a merge continuation and not vertical text
    float content_bottom = 0;  // the bottom of the content within the row
    std::uint64_t first_item = 0;
    std::uint64_t end_item = 0;  // one past the cell's CellBox, its last item

    friend bool operator==(const CellSlot&, const CellSlot&) = default;
};

struct RowLayout {
    // In drawing order, x from the table's left edge and y from the row's top.
    std::vector<PageItem> items;
    std::vector<CellSlot> cells;  // one per cell of the row, continuations included
    float height = 0;
    // What the row's bottom margins and, on the last row, its bottom borders take below the content.
    float bottom_inset = 0;

    friend bool operator==(const RowLayout&, const RowLayout&) = default;
};

struct TableLayout {
    std::vector<RowLayout> rows;
    float x = 0;  // the left edge from the left of the available space; may be negative
    float width = 0;

    friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// What the block flow is asked for the content of one cell.
struct CellFlowRequest {
    doc::StoryRef story;
    const doc::Cell* cell = nullptr;
    std::span<const std::uint32_t> path;  // the table's path, then the row and the cell index
    float width = 0;
    const CellText* cell_text = nullptr;  // what the table style gives the cell's text, or none
    std::uint32_t depth = 1;               // of the table; tables inside lay out one deeper
};

// What table layout reads of the block flow's result.
struct CellFlow {
    std::vector<PageItem> items;  // from the top-left corner of the content box
    float height = 0;        // the flow height, never below 0
    float float_bottom = 0;  // the bottom of the lowest floating item, never below 0
    float last_top = 0;      // the flow height before the last block, never below 0
};

// The block flow in table-cell mode, laying a cell's blocks out from an empty start state.
using CellFlowFn = std::function<CellFlow(LayoutState&, const CellFlowRequest&)>;

struct TableEnv {
    CellFlowFn lay_out_cell;
    // Percentages of tables at depth 1 are of this width when set, else of the available width.
    std::optional<float> reference_width;
    // Whether laid-out rows may be kept in the context's row cache and taken from it: only for an
    // environment that lives as long as the process and lays cells out by the block flow, whose
    // results the cache's checks cover.
    bool rows_reusable = false;
};

// `depth` is 1 for a table outside any table; a table deeper than kMaxTableDepth gives an empty
// layout. `path` is the table's block path. Never fails.
[[nodiscard]] TableLayout layout_table(LayoutState& state, const TableEnv& env, doc::StoryRef story,
                                       const doc::Table& table, std::span<const std::uint32_t> path, float available,
                                       std::uint32_t depth);

// The widest line of laid-out content measured along its lines, as a vertical cell's natural
// length: each line's extent, the paragraph's positive indents, a label before the text and the
// run's positive x. Turned runs are left out.
[[nodiscard]] float natural_line_length(std::span<const PageItem> items);

}
