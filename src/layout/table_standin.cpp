/*
 * Lays each cell of a table into a block flow of its own, then shifts the cell's items right to
 * its column and gathers them in one list per row. Rows are not stacked here: item y starts at
 * zero in each row, and the row heights are there to stack them by. The cells share the caller's
 * layout state and are visited row by row, left to right.
 */
#include "layout/table_standin.h"

#include "layout/block_flow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace calvera::layout {

TableStandIn lay_out_table_standin(LayoutState& state, doc::StoryRef story, const doc::Table& table,
                                   const doc::BlockPath& path, float width, std::size_t depth)
{
    TableStandIn out;
    out.width = width;
    const float grid_total = std::accumulate(table.grid.begin(), table.grid.end(), 0.0F);
    const bool use_grid = !table.grid.empty() && std::isfinite(grid_total) && grid_total > 0;
    // The grid is only ever shrunk: columns of 400 and 200 in a width of 300 scale by 0.5 to 200
    // and 100, while a narrower grid keeps its own widths.
    const float scale = use_grid && grid_total > width ? width / grid_total : 1.0F;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        StandInRow laid;
        float x = 0;
        std::size_t column = 0;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const auto& cell = row.cells[c];
            const std::size_t span = std::clamp<std::size_t>(cell.props.span, 1, 63);
            float cell_width = 0;
            if (use_grid) {
                // Columns past the end of the grid add nothing, so a cell wholly beyond it gets 0
                // here and the minimum of 1 below.
                for (std::size_t k = column; k < column + span && k < table.grid.size(); ++k)
                    cell_width += table.grid[k] * scale;
            } else {
                cell_width = width / static_cast<float>(std::max<std::size_t>(row.cells.size(), 1));
            }
            column += span;
            cell_width = std::max(cell_width, 1.0F);
            doc::BlockPath prefix = path;
            prefix.push_back(static_cast<std::uint32_t>(r));
            prefix.push_back(static_cast<std::uint32_t>(c));
            // A cell that continues a vertical merge contributes no items and no height, but still
            // advances x and column so that later cells stay in place.
            if (cell.props.vmerge != doc::VMerge::Continue) {
                BlockFlow flow;
                layout_blocks(flow, state, story, cell.blocks, prefix, cell_width, true, nullptr, depth, std::nullopt);
                for (auto& item : flow.items) {
                    offset_item(item, x, 0);
                    laid.items.push_back(std::move(item));
                }
                laid.height = std::max(laid.height, flow.height);
            }
            x += cell_width;
        }
        // The row's own height acts as a minimum; taller content still wins.
        if (row.props.height && std::isfinite(*row.props.height))
            laid.height = std::max(laid.height, *row.props.height);
        out.rows.push_back(std::move(laid));
    }
    return out;
}

}
