/*
 * Converts between column border positions, column widths and grid spans, and looks up the grid
 * columns of cells. N borders enclose N - 1 columns, so fewer than two borders yield no widths or
 * spans. Apart from the cell lookup, the functions work on plain vectors and need no table.
 */
#include "doc/table_grid.h"

#include "doc/edit/table_edit.h"

#include <cmath>

namespace calvera::doc {

std::vector<float> column_widths_from_borders(const std::vector<float>& borders)
{
    std::vector<float> out;
    if (borders.size() < 2)
        return out;
    out.reserve(borders.size() - 1);
    for (std::size_t k = 0; k + 1 < borders.size(); ++k) {
        const float width = borders[k + 1] - borders[k];
        // Borders 0, 50, 40 give widths 50 and 0, so a border out of order collapses its column.
        out.push_back(width > 0 ? width : 0.0f);  // a NaN difference fails the test too
    }
    return out;
}

// Unlike column_widths_from_borders, this keeps the raw differences, so borders out of order give
// negative widths.
std::vector<float> grid_widths_from_borders(const std::vector<float>& borders)
{
    std::vector<float> out;
    if (borders.size() < 2)
        return out;
    out.reserve(borders.size() - 1);
    for (std::size_t k = 0; k + 1 < borders.size(); ++k)
        out.push_back(borders[k + 1] - borders[k]);
    return out;
}

// Returns one index per position, in the same order. With fewer than two grid borders every index
// is 0.
std::vector<std::size_t> nearest_border_indexes(const std::vector<float>& positions,
                                                const std::vector<float>& grid_borders)
{
    std::vector<std::size_t> out;
    out.reserve(positions.size());
    for (const float p : positions) {
        std::size_t best = 0;
        if (grid_borders.size() >= 2) {
            float distance = std::fabs(grid_borders[0] - p);
            for (std::size_t j = 1; j < grid_borders.size(); ++j) {
                const float d = std::fabs(grid_borders[j] - p);
                // The strict comparison gives ties to the lower index: position 150 between
                // borders 100 and 200 picks 100. A NaN position never compares as nearer and stays
                // at 0.
                if (d < distance) {
                    best = j;
                    distance = d;
                }
            }
        }
        out.push_back(best);
    }
    return out;
}

std::vector<std::uint32_t> spans_from_border_indexes(const std::vector<std::size_t>& indexes)
{
    std::vector<std::uint32_t> out;
    if (indexes.size() < 2)
        return out;
    out.reserve(indexes.size() - 1);
    // The indexes are unsigned, so a falling pair must be caught before subtracting or it would
    // wrap to a huge span. Indexes 0, 2, 1 give spans 2 and 0.
    for (std::size_t k = 0; k + 1 < indexes.size(); ++k)
        out.push_back(indexes[k + 1] < indexes[k] ? 0 : static_cast<std::uint32_t>(indexes[k + 1] - indexes[k]));
    return out;
}

std::vector<float> floor_column_widths(const std::vector<float>& widths)
{
    std::vector<float> out;
    out.reserve(widths.size());
    // Written with >= so that a NaN width fails the test and becomes the minimum.
    for (const float w : widths)
        out.push_back(w >= kMinNewColumnWidth ? w : kMinNewColumnWidth);
    return out;
}

std::vector<std::size_t> cell_grid_columns(const Table& table,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& cells)
{
    std::vector<std::size_t> out;
    out.reserve(cells.size());
    for (const auto& [row, cell] : cells)
        out.push_back(cell_grid_column(table, row, cell));
    return out;
}

}
