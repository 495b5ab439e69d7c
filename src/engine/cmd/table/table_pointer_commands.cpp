/*
 * Selects table cells and inserts rows or columns at a point given in page points, and lists the
 * pointer commands with their parameters. A command first checks its numbers, then looks up what
 * lies under the point in the current layout, and reaches the document through the story and path
 * found there. The readers and grid helpers also serve the move, fit and resize handlers.
 * Insertion works through the session's caret: the caret goes into a cell beside the border, the
 * ordinary insert routine runs, and the result is selected.
 */
#include "engine/cmd/table/table_pointer.h"

#include "base/try.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_pointer_click.h"
#include "engine/cmd/table/table_pointer_internal.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace calvera::engine {

using namespace table_pointer_detail;

namespace table_pointer_detail {

// Missing and non-numeric values are turned into NaN, so one finiteness test covers them all. The
// test is made on the narrowed float, so 1e300, finite as a double but too large for a float, is
// refused too.
[[nodiscard]] Result<float> required_point(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.get(key);
    const auto number = value ? value->as_f64() : std::nullopt;
    const auto narrow = number ? static_cast<float>(*number) : std::numeric_limits<float>::quiet_NaN();
    if (!std::isfinite(narrow))
        return tl::make_unexpected(CommandError::bad_params(fmt::format("`{}` (number) is required", key)));
    return narrow;
}

// An unusable value counts as absent instead of failing the command, so a caller's default also
// covers a malformed number.
std::optional<float> optional_point(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.get(key);
    const auto number = value ? value->as_f64() : std::nullopt;
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return static_cast<float>(*number);
}

[[nodiscard]] Result<ClickParams> read_click_params(const json::Value& params)
{
    ClickParams click;
    const json::Value* page = params.get("page");
    const auto number = page ? page->as_f64() : std::nullopt;
    if (!number || !std::isfinite(*number) || *number < 0)
        return tl::make_unexpected(CommandError::bad_params("`page` (number) is required"));
    // Converting a double that the integer type can't hold is undefined in C++, so a huge page
    // number is pinned to the largest index. `layout_with_page` then rejects it like any other
    // page out of range. Fractions are cut off: 2.7 means page 2.
    click.page = *number >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())
                     ? std::numeric_limits<std::size_t>::max()
                     : static_cast<std::size_t>(*number);
    click.x = TRY(required_point(params, "x"));
    click.y = TRY(required_point(params, "y"));
    click.reach = optional_point(params, "reach").value_or(3.0f);
    return click;
}

[[nodiscard]] Result<layout::SharedDocLayout> layout_with_page(Session& session, std::size_t page)
{
    layout::SharedDocLayout layout = session_layout(session);
    if (!layout || page >= layout->pages.size())
        return tl::make_unexpected(CommandError::bad_params(fmt::format("no page {}", page)));
    return layout;
}

// Takes the differences between neighbouring borders, so n + 1 borders give n widths and fewer
// than two give none. Borders at 72, 172 and 272 give 100 and 100; a border left of its
// predecessor gives 0, not a negative width.
std::vector<float> grid_widths(const TableDragGeometry& table)
{
    std::vector<float> widths;
    for (std::size_t b = 1; b < table.columns.size(); ++b)
        widths.push_back(std::max(0.0f, table.columns[b] - table.columns[b - 1]));
    return widths;
}

[[nodiscard]] Result<void> set_grid_widths(Session& session, const TableDragGeometry& geometry,
                                           const std::vector<float>& widths)
{
    auto table = doc::table_mut_at(session.document, geometry.story, geometry.path);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    // The widths come from laid-out borders, whose number can differ from the document's grid
    // columns. Assigning them then would change the column count, so the table is left as it is
    // and the call still succeeds.
    if (widths.size() != grid_column_count(**table))
        return {};
    (*table)->grid = widths;
    sync_cell_widths(**table);
    return {};
}

[[nodiscard]] Result<TableZoneHit> click_table_zone(Session& session, const ClickParams& click)
{
    const auto layout = TRY(layout_with_page(session, click.page));
    auto hit = table_zone_at(*layout, session.document, session.selection.focus.story, click.page, click.x, click.y,
                             click.reach);
    if (!hit)
        return tl::make_unexpected(CommandError::failed("there's no table selection area or button there"));
    return *std::move(hit);
}

// The pointer leads into the live document, so don't keep it across an edit of the table;
// `table_insert_at` looks the table up again after inserting.
[[nodiscard]] Result<const doc::Table*> table_there(const Session& session, const TableDragGeometry& table)
{
    const doc::Table* found = doc::table_at(session.document, table.story, table.path);
    if (!found)
        return tl::make_unexpected(CommandError::failed("there's no table there"));
    return found;
}

}

namespace {

std::size_t last_column(const doc::Table& table)
{
    const std::size_t columns = grid_column_count(table);
    return columns == 0 ? 0 : columns - 1;
}

// Counts the borders after the first that lie at or left of `x`, so a point on a border belongs to
// the column on its right. In a two-column table with borders 72, 172 and 272, x = 200 gives
// column 1; x = 300 counts 2 and is cut back to 1. Points left of the table give 0.
std::size_t column_at(const TableDragGeometry& table, const doc::Table& doc_table, float x)
{
    std::size_t column = 0;
    for (std::size_t b = 1; b < table.columns.size(); ++b)
        column += table.columns[b] <= x ? 1 : 0;
    return std::min(column, last_column(doc_table));
}

// Relies on the bands running from top to bottom, and returns the document row stored in the band,
// not the band's position. A point above the table gives the first band's row and one below it the
// last band's, so a drag past the edge stays within the bands.
std::size_t row_at(const TableDragGeometry& table, float y)
{
    for (const RowBand& band : table.rows) {
        if (y < band.bottom)
            return band.row;
    }
    return table.rows.empty() ? 0 : table.rows.back().row;
}

// The zone at the start point decides the kind of block. A drag's end matters through `toX` for a
// column zone, `toY` for a row zone and both for a cell zone; the move handle ignores it.
[[nodiscard]] Result<json::Value> table_select_at(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    const auto to_x = optional_point(params, "toX");
    const auto to_y = optional_point(params, "toY");
    // With only one of the two coordinates the command acts as a plain click.
    const bool drag = to_x && to_y;
    const doc::Table* table = TRY(table_there(session, hit.table));
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    const std::size_t last_col = last_column(*table);
    std::array<std::size_t, 4> block{};  // first row, last row, first column, last column
    if (std::holds_alternative<TableZone::MoveHandle>(hit.zone.value)) {
        block = {0, last_row, 0, last_col};
    } else if (const auto* column = std::get_if<TableZone::SelectColumn>(&hit.zone.value)) {
        block = {0, last_row, column->column, drag ? column_at(hit.table, *table, *to_x) : column->column};
    } else if (const auto* row = std::get_if<TableZone::SelectRow>(&hit.zone.value)) {
        block = {row->row, drag ? row_at(hit.table, *to_y) : row->row, 0, last_col};
    } else if (const auto* cell = std::get_if<TableZone::SelectCell>(&hit.zone.value)) {
        std::size_t f = 0, l = 0;
        // The zone names a cell by its position in the row, but the block needs grid columns, so
        // the spans before it are added up. In a row with spans 1, 2, 1 the cell at index 1 covers
        // columns 1 to 2. A cell index past the row's end gives the one column after the last
        // cell.
        if (cell->row < table->rows.size()) {
            const auto& cells = table->rows[cell->row].cells;
            for (std::size_t i = 0; i < cell->cell && i < cells.size(); ++i)
                f += counted_span(cells[i]);
            l = cell->cell < cells.size() ? f + counted_span(cells[cell->cell]) - 1 : f;
        }
        if (drag) {
            const std::size_t to = column_at(hit.table, *table, *to_x);
            // Taking the outer edges keeps the whole starting cell in the block whichever way the
            // drag goes: from a cell over columns 1 to 2, a drag to column 0 gives 0 to 2 and one
            // to column 3 gives 1 to 3.
            block = {cell->row, row_at(hit.table, *to_y), std::min(f, to), std::max(l, to)};
        } else {
            block = {cell->row, cell->row, f, l};
        }
    } else {
        return tl::make_unexpected(CommandError::failed("there's an insert button there, not a selection area"));
    }
    return select_cell_rect(session, hit.table.story, hit.table.path, block[0], block[1], block[2], block[3]);
}

[[nodiscard]] Result<json::Value> table_insert_at(Session& session, const json::Value& params)
{
    const ClickParams click = TRY(read_click_params(params));
    const TableZoneHit hit = TRY(click_table_zone(session, click));
    std::size_t row = 0, cell = 0;
    bool rows = false, after = false;
    std::size_t border = 0, new_row = 0;
    if (const auto* column = std::get_if<TableZone::InsertColumn>(&hit.zone.value)) {
        const doc::Table* table = TRY(table_there(session, hit.table));
        border = column->border;
        bool found = false;
        // Looks for a row with a cell edge on the border, since a spanning cell can cover it. For
        // border 1, a row with spans 2 and 1 has edges at 0, 2 and 3 and is passed over, while a
        // row of single cells matches at cell 1.
        for (std::size_t r = 0; r < table->rows.size() && !found; ++r) {
            std::size_t start = 0;
            const auto& cells = table->rows[r].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (start == border) {
                    row = r, cell = c, after = false, found = true;
                    break;
                }
                start += counted_span(cells[c]);
                // No cell starts where the row ends, so there the last cell is used with `after`
                // set: with three single columns, border 3 gives cell 2.
                if (c + 1 == cells.size() && start == border) {
                    row = r, cell = c, after = true, found = true;
                    break;
                }
            }
        }
        if (!found)
            return tl::make_unexpected(CommandError::failed("there's no column border there"));
    } else if (const auto* insert = std::get_if<TableZone::InsertRow>(&hit.zone.value)) {
        rows = true;
        new_row = insert->row;
        // The zone gives the index the new row will have. Index 3 is inserted after row 2; index 0
        // has no row above it and is inserted before the first.
        row = insert->row == 0 ? 0 : insert->row - 1;
        after = insert->row > 0;
    } else {
        return tl::make_unexpected(CommandError::failed("there's a selection area there, not an insert button"));
    }
    const doc::Table* before = TRY(table_there(session, hit.table));
    // The counts are copied out now because the insertion changes the table that `before` points
    // to.
    const std::size_t row_count = before->rows.size();
    const std::size_t column_count = grid_column_count(*before);

    doc::BlockPath caret = hit.table.path;
    caret.push_back(static_cast<std::uint32_t>(row));
    caret.push_back(static_cast<std::uint32_t>(cell));
    caret.push_back(0);
    const doc::Pos pos{hit.table.story, caret, 0};
    session.selection = Selection{pos, pos};
    // The insert routines are given only the session and a side, so the caret has to name the
    // target cell. A leftover cell selection is cleared so that it doesn't compete with the caret.
    session.cell_selection.reset();
    if (rows)
        TRY(insert_table_rows(session, after));
    else
        TRY(insert_table_column(session, after));

    // The insert routine can succeed without adding anything, so unchanged counts are reported as
    // a failure.
    const doc::Table* changed = TRY(table_there(session, hit.table));
    if (changed->rows.size() == row_count && grid_column_count(*changed) == column_count)
        return tl::make_unexpected(CommandError::failed("the table can't take another row or column"));
    if (rows)
        return select_cell_rect(session, hit.table.story, hit.table.path, new_row, new_row, 0, last_column(*changed));
    // Inserted left of the cell at the border or right of the row's last cell, the new column
    // takes the border's index either way.
    return select_cell_rect(session, hit.table.story, hit.table.path, 0, changed->rows.size() - 1, border, border);
}

// A click in page points; the drags add where the pointer went.
constexpr ParamSpec kClickParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
};
constexpr ParamSpec kSelectAtParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .description = "a drag's end"},
    {.name = "toY", .type = ParamType::Number, .description = "a drag's end"},
};
constexpr ParamSpec kMoveDragParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .required = true},
    {.name = "toY", .type = ParamType::Number, .required = true},
};
constexpr ParamSpec kResizeDragParams[] = {
    {.name = "page", .type = ParamType::Count, .required = true, .description = "0-based"},
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "reach", .type = ParamType::Number, .fallback = "3", .description = "how near, in points"},
    {.name = "toX", .type = ParamType::Number, .required = true},
    {.name = "toY", .type = ParamType::Number, .required = true},
    {.name = "shift", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "ctrl", .type = ParamType::Boolean, .fallback = "false"},
};

// Each entry pairs a handler with the list of keys it reads, so a key added to a handler belongs
// in its list and help text too. The `reach` of 3 stated there repeats the default in
// `read_click_params` and has to change with it.
constexpr std::array kTablePointerCommands = {
    CommandSpec{"table.resizeDrag", "Resize Table by Dragging", "Table Layout › Cell Size", "",
                R"({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "shift"?: bool, "ctrl"?: bool, "reach"?: pt} (a mouse drag in page points, 0-based page, starting on a table border or the resize handle: a column border moves (the column to its right gives or takes the difference, so the table keeps its width; with ctrl the columns right of it share it in proportion; with shift, or on the table's right edge, only the column left of it changes); the table's left edge moves a left-aligned table's indent, the first column making up the difference (a centred or right-aligned table keeps its alignment: only the first column changes); with cells of the table selected, a border of theirs moves only in their rows; a row's bottom border sets that row's height; the handle just outside the bottom-right corner scales every column and the rows on that page. `reach` (default 3) is how near the start has to be.))",
                always_available, table_resize_drag, true, {}, declare_params(kResizeDragParams)},
    CommandSpec{"table.selectAt", "Select Table Cells by Clicking", "Table Layout › Table › Select", "",
                R"({"page": n, "x": pt, "y": pt, "toX"?: pt, "toY"?: pt, "reach"?: pt} (a click in page points, 0-based page, on a selection area of a table in the caret's story: just above a column selects the column, left of a row the row, along a cell's left edge inside it the cell, the move handle past the top-left corner the table; with toX/toY (a drag) every column, row or cell from there to that point. `reach` (default 3) is the column borders' resize reach, which the cell areas keep clear of.))",
                always_available, table_select_at, false, {}, declare_params(kSelectAtParams)},
    CommandSpec{"table.insertAt", "Insert Row or Column by Clicking", "Table Layout › Rows & Columns", "",
                R"({"page": n, "x": pt, "y": pt, "reach"?: pt} (a click on a table's insert button: left of a row border adds a row there, above a column border a column; the new row or column is selected))",
                always_available, table_insert_at, true, {}, declare_params(kClickParams)},
    CommandSpec{"table.moveDrag", "Move Table by Dragging", "Table Layout › Table", "",
                R"({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "reach"?: pt} (a drag from the move handle past a table's top-left corner: the table floats where it's dropped, the text wrapping around it; tables in the main text only))",
                always_available, table_move_drag, true, {}, declare_params(kMoveDragParams)},
    CommandSpec{"table.fitColumn", "AutoFit Column by Double-Clicking", "Table Layout › Cell Size", "",
                R"({"page": n, "x": pt, "y": pt, "reach"?: pt} (a double-click on a column border makes the column left of it fit its contents; the columns right of it keep their widths and move with the border, so the table narrows or widens, up to the right margin))",
                always_available, table_fit_column, true, {}, declare_params(kClickParams)},
};

}

std::span<const CommandSpec> table_pointer_commands() { return kTablePointerCommands; }

}
