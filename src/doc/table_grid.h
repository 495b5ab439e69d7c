#pragma once

// Translations between border positions, grid columns and spans that resizing a table by its
// borders, setting column widths and making tables share. Pure functions; none of them fails.

#include "doc/table.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace calvera::doc {

// Width k is b(k+1) - b(k), 0 where that is negative or not a number; borders a drag pushed past
// each other give empty columns.
[[nodiscard]] std::vector<float> column_widths_from_borders(const std::vector<float>& borders);
// As column_widths_from_borders without the clamp, for sorted lists rid of near-duplicates.
[[nodiscard]] std::vector<float> grid_widths_from_borders(const std::vector<float>& borders);
// The index of the nearest grid border for each position; the lowest index among equally near ones.
[[nodiscard]] std::vector<std::size_t> nearest_border_indexes(const std::vector<float>& positions,
                                                              const std::vector<float>& grid_borders);
// Span k is i(k+1) - i(k), 0 where the borders snapped backwards or together.
[[nodiscard]] std::vector<std::uint32_t> spans_from_border_indexes(const std::vector<std::size_t>& indexes);
// Every width below 6 pt (or not a number) becomes 6 pt.
[[nodiscard]] std::vector<float> floor_column_widths(const std::vector<float>& widths);
// The grid column where each referenced cell (row, cell index) starts; 0 for a missing row.
[[nodiscard]] std::vector<std::size_t> cell_grid_columns(const Table& table,
                                                         const std::vector<std::pair<std::size_t, std::size_t>>& cells);

}
