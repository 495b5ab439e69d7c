/*
 * Moves one column border in the selected rows of a table and then rebuilds the table's grid to
 * suit. The border hit gives column edges, from which per-row cell widths are worked out, changed
 * and stored in the cells. Those stored widths are then the source for a merged list of edges,
 * which in turn gives the new grid and the cell spans. The order matters, because the spans are
 * indexes into the merged list.
 */
#include "engine/cmd/table/table_pointer_click.h"

#include "base/try.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/cmd/table/table_pointer_internal.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace calvera::engine::table_pointer_detail {

// A cell range counts here if it was made for the session's present selection and lies in the same
// story and table as the drag; a stale or foreign range gives nullopt.
std::optional<TableRange> selected_range_of(const Session& session, const TableDragGeometry& table)
{
    if (!session.cell_selection || !session.cell_selection->range || session.cell_selection->made_for != session.selection)
        return std::nullopt;
    const TableRange& range = *session.cell_selection->range;
    if (range.story != table.story || range.table != table.path)
        return std::nullopt;
    return range;
}

[[nodiscard]] Result<bool> move_border_in_rows(Session& session, const BorderHit& hit, const TableRange& range,
                                               BorderModifier modifier, float dx)
{
    auto table = doc::table_mut_at(session.document, hit.table.story, hit.table.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    bool moved = false;
    // The second test stops the loop at the last real row if the range reaches past it.
    for (std::size_t r = range.first_row; r <= range.last_row && r < (*table)->rows.size(); ++r) {
        doc::Row& row = (*table)->rows[r];
        // Grid index of each cell edge in this row, starting at 0: spans 2, 1 and 3 give 0, 2, 3,
        // 6.
        std::vector<std::uint32_t> borders{0};
        for (const doc::Cell& cell : row.cells)
            borders.push_back(borders.back() + counted_span(cell));
        const auto at = std::find(borders.begin(), borders.end(), hit.index);
        // Skip a row where a spanning cell covers the border, where the border is the row's left
        // edge, or where the spans run past the known column edges, since those indexes are read
        // just below.
        if (at == borders.end() || at == borders.begin() || borders.back() >= hit.table.columns.size())
            continue;
        std::vector<float> widths;
        for (std::size_t k = 1; k < borders.size(); ++k)
            widths.push_back(std::max(0.0f, hit.table.columns[borders[k]] - hit.table.columns[borders[k - 1]]));
        // The index passed is that of the cell left of the border: with edges 0, 2, 3 and a hit on
        // 2, it is cell 0.
        if (!move_border(widths, static_cast<std::size_t>(at - borders.begin()) - 1, modifier, dx))
            continue;
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            row.cells[c].props.width = widths[c];
        moved = true;
    }
    if (!moved)
        return tl::make_unexpected(CommandError::failed("the cells there are too narrow to move that border"));
    // The rows now disagree on where their columns are: the grid takes every edge any row has.
    std::vector<float> edges{0};
    for (const doc::Row& row : (*table)->rows) {
        float x = 0;
        for (const doc::Cell& cell : row.cells) {
            x += cell.props.width.value_or(0);
            edges.push_back(x);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<float> merged;
    for (float edge : edges) {
        // Edges within 0.05 of the last kept one become one column line, so rounding differences
        // don't make sliver columns: 0, 50, 50.03, 80 becomes 0, 50, 80. The leading 0 keeps the
        // list from being empty.
        if (merged.empty() || edge - merged.back() > 0.05f)
            merged.push_back(edge);
    }
    if (merged.size() - 1 > kMaxGridColumns)
        return tl::make_unexpected(
            CommandError::failed(fmt::format("a table can't have more than {} columns", kMaxGridColumns)));
    std::vector<float> grid;
    for (std::size_t k = 1; k < merged.size(); ++k)
        grid.push_back(merged[k] - merged[k - 1]);
    for (doc::Row& row : (*table)->rows) {
        float x = 0;
        for (doc::Cell& cell : row.cells) {
            const float end = x + cell.props.width.value_or(0);
            auto index_of = [&](float at) {
                const auto it = std::min_element(merged.begin(), merged.end(), [&](float a, float b) {
                    return std::abs(a - at) < std::abs(b - at);
                });
                return static_cast<std::uint32_t>(it - merged.begin());
            };
            // Both ends snap to the nearest merged edge, and the span is the distance between
            // their indexes. With edges 0, 50, 80, a cell from 0 to 80 spans 2. A cell without
            // width would get 0, so 1 is the floor.
            cell.props.span = std::max<std::uint32_t>(1, index_of(end) - index_of(x));
            x = end;
        }
    }
    (*table)->grid = std::move(grid);
    return true;
}

}
