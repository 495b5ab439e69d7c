/*
 * Builds a document table from a flow table in two passes over its rows. The first pass collects
 * the rows that have cells and finds the widest one, which fixes the column count and the grid.
 * The second places each cell against that grid, so spans and widths depend on the first having
 * finished. Cell contents go through convert_flow_blocks with both depth counters raised by one.
 */
#include "formats/flow/builder_internal.h"
#include "formats/import_warnings.h"

#include "doc/edit/table_edit.h"
#include "doc/paragraph.h"
#include "formats/flow/limits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace calvera::formats::flow::builder_detail {

namespace {

std::uint32_t clamped_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxColSpan); }

}

std::optional<doc::Table> convert_flow_table(Context& context, const FlowTable& table, std::size_t depth,
                                             std::size_t nesting)
{
    // Points into table.rows, so the flow table must stay unchanged until the rows are built.
    std::vector<const FlowRow*> rows;
    for (const auto& row : table.rows) {
        if (row.cells.empty())
            continue;
        // Rows without cells were skipped above and do not use up the limit.
        if (rows.size() == kMaxTableRows) {
            import_warning(kTableRowsDropped);
            break;
        }
        rows.push_back(&row);
    }
    if (rows.empty())
        return std::nullopt;
    // Starting at 1 keeps at least one column, and 64 bits hold the sum of many wide spans without
    // wrapping. Rows with spans 2+3 and 4 give 5 columns.
    std::uint64_t widest = 1;
    for (const FlowRow* row : rows) {
        std::uint64_t sum = 0;
        for (const auto& cell : row->cells)
            sum += clamped_span(cell.col_span);
        widest = std::max(widest, sum);
    }
    const auto columns = static_cast<std::uint32_t>(std::min<std::uint64_t>(widest, kMaxTableColumns));

    const auto& section = context.document.lastSection;
    const float available = std::max(
        kMinTableWidth, section.pageW - section.marginLeft - section.marginRight - section.gutter);
    doc::Table out = doc::new_table(1, columns, available);
    if (table.borderless)
        out.props.style.reset();
    out.props.bidiVisual = table.rtl;
    // The given widths are taken all together or not at all; otherwise the grid from new_table
    // stands. The finite test matters because std::clamp would let a NaN through.
    const bool usable_widths =
        table.widths.size() == columns &&
        std::all_of(table.widths.begin(), table.widths.end(), [](float w) { return std::isfinite(w) && w > 1; });
    if (usable_widths) {
        for (std::size_t i = 0; i < columns; ++i)
            out.grid[i] = std::clamp(table.widths[i], kMinColumnWidth, kMaxColumnWidth);
    }
    // new_table was asked for one row, which must go before the converted ones are added.
    out.rows.clear();
    out.rows.reserve(rows.size());
    for (const FlowRow* flow_row : rows) {
        doc::Row row;
        // Rows without cells were dropped earlier, so all_of cannot be true here just because a
        // row is empty.
        row.props.header = std::all_of(flow_row->cells.begin(), flow_row->cells.end(),
                                       [](const FlowCell& cell) { return cell.header; });
        const std::size_t count = std::min(flow_row->cells.size(), kMaxRowCells);
        if (count < flow_row->cells.size())
            import_warning(kRowCellsDropped);
        row.cells.reserve(count);
        std::uint32_t used = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const FlowCell& flow_cell = flow_row->cells[i];
            // Guards the unsigned subtraction once the grid is full. With 3 columns and 2 used, a
            // span of 4 is cut to 1.
            const std::uint32_t room = columns > used ? columns - used : 1;
            const std::uint32_t span = std::min(room, clamped_span(flow_cell.col_span));
            float width = 0;
            if (used > out.grid.size()) {
                width = doc::kDefaultColumnWidth;
            } else {
                for (std::uint32_t c = used; c < used + span && c < out.grid.size(); ++c)
                    width += out.grid[c];
            }
            doc::Cell cell;
            cell.props.width = width;
            cell.props.span = span;
            // A continued cell stays Continue even if it also carries a row span.
            cell.props.vmerge = flow_cell.merged         ? doc::VMerge::Continue
                                : flow_cell.row_span > 1 ? doc::VMerge::Restart
                                                         : doc::VMerge::None;
            cell.props.shading = flow_cell.shading;
            if (flow_cell.borders)
                cell.props.borders = *flow_cell.borders;
            cell.blocks = convert_flow_blocks(context, flow_cell.blocks, depth + 1, nesting + 1);
            // A cell has to end in a paragraph, so an empty one is added when there is no content
            // or a table comes last.
            if (cell.blocks.empty() || cell.blocks.back()->is_table())
                cell.blocks.push_back(doc::share_block(doc::new_paragraph()));
            row.cells.push_back(std::move(cell));
            used += span;
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

}
