/*
 * Edits the structure of tables: it builds them, inserts and deletes rows and columns, and merges
 * and splits cells; it also makes new content controls. Cells do not store their column: a cell's
 * place is the running sum of the effective spans before it in its row, so an edit that changes
 * the grid must change the spans of the rows with it. Vertical merges are Restart and Continue
 * marks on cells of neighbouring rows that start at the same grid column. Changing rows can leave
 * such marks without a partner; the mending functions repair them, and among the edits here only
 * remove_row runs that repair itself.
 */
#include "doc/edit/table_edit.h"

#include "base/overloaded.h"
#include "doc/paragraph.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace calvera::doc {

namespace {

// Column boundaries closer than this are taken as one, so splits line up with the columns that
// rounding in earlier edits left a hair apart.
constexpr float kBoundaryTolerance = 0.01f;

Cell cell_of(std::uint32_t span, std::optional<float> width)
{
    Cell cell = new_cell();
    cell.props.span = span;
    cell.props.width = width;
    return cell;
}

// The index of the first cell whose running sum of effective spans exceeds the column; the cell
// count when the row ends first.
std::size_t cell_covering(const Row& row, std::size_t column)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        sum += effective_span(row.cells[i].props);
        if (sum > column)
            return i;
    }
    return row.cells.size();
}

// A table or other block that is not a paragraph never counts as empty here.
bool is_empty_paragraph(const SharedBlock& block)
{
    const Paragraph* paragraph = block->paragraph();
    return paragraph && paragraph->text().empty();
}

// Shares out columns the cell already has, so the grid and the other rows stay untouched. The
// first part keeps what is left after each new part takes one column: span 5 in 3 parts gives 3,
// 1, 1. Needs span >= parts, or the unsigned subtraction wraps. Every part gets an equal share of
// the width, if one is set.
void split_within_span(Cell& cell, std::vector<Cell>& cells, std::size_t at, std::uint32_t span, std::uint32_t parts)
{
    cell.props.span = span - parts + 1;
    if (cell.props.width)
        *cell.props.width /= static_cast<float>(parts);
    // Copied out before the insertion below, which may reallocate `cells` and leave `cell`
    // dangling.
    const std::optional<float> width = cell.props.width;
    std::vector<Cell> added;
    added.reserve(parts - 1);
    for (std::uint32_t k = 1; k < parts; ++k)
        added.push_back(cell_of(1, width));
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}

// Splits grid column `column` at `first` points from its start; every row's cell over it widens.
void split_grid_column(Table& table, std::size_t column, float first)
{
    const float rest = table.grid[column] - first;
    table.grid[column] = first;
    table.grid.insert(table.grid.begin() + static_cast<std::ptrdiff_t>(column) + 1, rest);
    for (Row& row : table.rows) {
        // Rows that end before this column have no cell over it and keep their spans; the others
        // widen by one, so their later cells stay under the same columns.
        const std::size_t k = cell_covering(row, column);
        if (k < row.cells.size())
            row.cells[k].props.span = effective_span(row.cells[k].props) + 1;
    }
}

// Cuts the cell into parts of equal width by placing boundaries in the grid, reusing a column edge
// that is already there and splitting a column where none is. One column of width 90 in 3 parts
// has targets 30 and 60: the grid becomes 30, 60 and then 30, 30, 30, and a cell of another row
// over that column grows from span 1 to 3. The caller has checked both indexes.
void split_across_grid(Table& table, std::size_t row_index, std::size_t cell_index, std::uint32_t span,
                       std::uint32_t parts)
{
    const std::size_t start = cell_grid_column(table, row_index, cell_index);
    std::size_t end = start + span;
    // A row that reaches past the largest grid cannot be split along it; checked before the grid
    // grows, so that the refused call leaves the table as it was.
    if (end > kMaxGridColumns)
        return;
    // A row may reach past the stored grid; the missing columns get real widths before anything is
    // measured.
    while (table.grid.size() < end)
        table.grid.push_back(kDefaultColumnWidth);
    // Widths that are zero, negative or not finite would spoil the total and the targets computed
    // from it.
    for (std::size_t c = start; c < end; ++c)
        if (!std::isfinite(table.grid[c]) || table.grid[c] <= 0)
            table.grid[c] = kDefaultColumnWidth;

    float total = 0;
    for (std::size_t c = start; c < end; ++c)
        total += table.grid[c];

    // Grid column indexes at which parts begin, counted in the grid as it stands at the moment;
    // `end` joins them after the loop.
    std::vector<std::size_t> bounds{start};
    for (std::uint32_t k = 1; k < parts; ++k) {
        // Measured from the cell's left edge. Splitting a column keeps the sum of its widths, so
        // `total` stays right while the grid grows.
        const float target = static_cast<float>(k) * total / static_cast<float>(parts);
        float x = 0;
        for (std::size_t c = start; c < end; ++c) {
            const float right = x + table.grid[c];
            if (std::fabs(x - target) <= kBoundaryTolerance) {
                bounds.push_back(c);
                break;
            }
            if (std::fabs(right - target) <= kBoundaryTolerance) {
                bounds.push_back(c + 1);
                break;
            }
            if (target > x && target < right) {
                // With the grid at its limit the boundary is dropped, and the cell ends up in
                // fewer parts than asked.
                if (table.grid.size() < kMaxGridColumns) {
                    split_grid_column(table, c, target - x);
                    // The new column lies inside the cell's range, so the end and each recorded
                    // boundary beyond column c move up by one.
                    ++end;
                    for (std::size_t& bound : bounds)
                        if (bound > c)
                            ++bound;
                    bounds.push_back(c + 1);
                }
                break;
            }
            x = right;
        }
    }
    bounds.push_back(end);
    std::sort(bounds.begin(), bounds.end());
    // Two targets may have settled on the same column edge; the duplicate would make a part of
    // span 0. At least start and end remain, so bounds[1] exists.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    auto part_width = [&](std::size_t from, std::size_t to) {
        float width = 0;
        for (std::size_t c = from; c < to; ++c)
            width += table.grid[c];
        return width;
    };
    std::vector<Cell>& cells = table.rows[row_index].cells;
    Cell& cell = cells[cell_index];
    // Overwrites the span that split_grid_column widened: in this row the new columns go to
    // separate cells instead. Both writes through `cell` must come before the insertion below,
    // which may move the cells.
    cell.props.span = static_cast<std::uint32_t>(bounds[1] - bounds[0]);
    cell.props.width = part_width(bounds[0], bounds[1]);
    std::vector<Cell> added;
    for (std::size_t i = 1; i + 1 < bounds.size(); ++i)
        added.push_back(cell_of(static_cast<std::uint32_t>(bounds[i + 1] - bounds[i]),
                                part_width(bounds[i], bounds[i + 1])));
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(cell_index) + 1, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}

}

// The span to count with: a stored 0 stands for one column, and larger values are capped at the
// grid limit. Sums over a row must use this and not the raw span, or cells land on the wrong
// columns.
std::uint32_t effective_span(const CellProps& props)
{
    if (props.span == 0)
        return 1;
    return std::min<std::uint32_t>(props.span, kMaxGridColumns);
}

// Zero rows or columns become one and larger counts are cut to the limits, so the table has at
// least one cell. The width is shared equally among the columns, with a lower bound for each, so a
// narrow or negative width gives a table wider than asked.
Table new_table(std::size_t rows, std::size_t columns, float width)
{
    const std::size_t column_count = columns == 0 ? 1 : std::min(columns, kMaxGridColumns);
    const std::size_t row_count = rows == 0 ? 1 : std::min(rows, kMaxTableRows);
    float column_width = width / static_cast<float>(column_count);
    // A width that is no number (or no finite one) would give columns nobody can lay out.
    if (!std::isfinite(column_width) || column_width < kMinNewColumnWidth)
        column_width = kMinNewColumnWidth;

    Table table;
    table.grid.assign(column_count, column_width);
    table.rows.reserve(row_count);
    for (std::size_t r = 0; r < row_count; ++r) {
        Row row;
        row.cells.reserve(column_count);
        for (std::size_t c = 0; c < column_count; ++c)
            row.cells.push_back(cell_of(1, column_width));
        table.rows.push_back(std::move(row));
    }
    table.props.style = OptStr("TableGrid");
    table.props.look.headerRow = true;
    table.props.look.bandedRows = true;
    table.props.look.firstColumn = true;
    return table;
}

// Starts the cell with one paragraph, so that it is not without blocks; merge_cells also takes its
// blocks to refill the cells it empties.
Cell new_cell()
{
    Cell cell;
    cell.blocks.push_back(share_block(Block(new_paragraph())));
    return cell;
}

// False for a missing row and for one whose spans add up to no more than `column`; rows need not
// fill the grid.
bool row_covers_column(const Table& table, std::size_t row, std::size_t column)
{
    if (row >= table.rows.size())
        return false;
    const Row& r = table.rows[row];
    return cell_covering(r, column) < r.cells.size();
}

// The grid column where the cell starts: with spans 2, 1, 3, cell 2 starts at column 3. An index
// past the last cell gives the row's whole span, a missing row gives 0.
std::size_t cell_grid_column(const Table& table, std::size_t row, std::size_t cell)
{
    if (row >= table.rows.size())
        return 0;
    const auto& cells = table.rows[row].cells;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < cells.size() && i < cell; ++i)
        sum += effective_span(cells[i].props);
    return sum;
}

// Adds a column before `column`, or at the end when that lies past the grid, and copies the width
// of the column it displaces or else of the last one. With spans 2, 1, inserting at column 1 falls
// inside the first cell and makes it 3; inserting at column 2 puts a new cell between the two.
void insert_grid_column(Table& table, std::size_t column)
{
    const std::size_t count = table.grid.size();
    if (count >= kMaxGridColumns)
        return;
    const float width = count == 0 ? kDefaultColumnWidth : table.grid[std::min(column, count - 1)];
    const std::size_t at = std::min(column, count);
    table.grid.insert(table.grid.begin() + static_cast<std::ptrdiff_t>(at), width);

    for (Row& row : table.rows) {
        std::size_t before = 0;
        bool placed = false;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const std::size_t after = before + effective_span(row.cells[i].props);
            // The cell starts at the insertion point, so the new one goes in front of it.
            if (before >= at) {
                row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(i), cell_of(1, width));
                placed = true;
                break;
            }
            // The point lies strictly inside this cell, which widens rather than being cut in two.
            if (at < after) {
                row.cells[i].props.span = effective_span(row.cells[i].props) + 1;
                placed = true;
                break;
            }
            before = after;
        }
        // The row ends at or before the new column; its cell is appended directly after the last
        // one.
        if (!placed)
            row.cells.push_back(cell_of(1, width));
    }
}

// A cell over several columns loses one of them and keeps its content; a cell over just this
// column is removed with its content. The last remaining column is never deleted.
void delete_grid_column(Table& table, std::size_t column)
{
    if (column >= table.grid.size() || table.grid.size() <= 1)
        return;
    table.grid.erase(table.grid.begin() + static_cast<std::ptrdiff_t>(column));
    for (Row& row : table.rows) {
        const std::size_t k = cell_covering(row, column);
        if (k == row.cells.size())
            continue;
        const std::uint32_t span = effective_span(row.cells[k].props);
        if (span > 1)
            row.cells[k].props.span = span - 1;
        else
            row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // A row whose only cell lay in the deleted column has nothing left and goes too.
    std::erase_if(table.rows, [](const Row& row) { return row.cells.empty(); });
}

// Takes the row and cell properties, spans and widths included, from the template row but gives
// each cell fresh content. A table without rows has no template and stays as it is; both indexes
// are clamped.
void insert_row(Table& table, std::size_t position, std::size_t template_row)
{
    const std::size_t count = table.rows.size();
    if (count == 0 || count >= kMaxTableRows)
        return;
    // Refers into table.rows, so the new row is finished before the insertion at the end, which
    // may move the rows.
    const Row& model = table.rows[std::min(template_row, count - 1)];
    Row row;
    row.props = model.props;
    // A new row is nobody's tracked insertion or deletion until the caller says so.
    row.props.ins.reset();
    row.props.del.reset();
    row.cells.reserve(model.cells.size());
    for (const Cell& cell : model.cells) {
        Cell fresh = new_cell();
        fresh.props = cell.props;
        // A copied Restart would open a merge of its own. Continue is kept, so a row added in the
        // middle of a merge carries it on.
        if (fresh.props.vmerge == VMerge::Restart)
            fresh.props.vmerge = VMerge::None;
        row.cells.push_back(std::move(fresh));
    }
    table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(std::min(position, count)), std::move(row));
}

namespace {

constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

// The cell of the row that starts exactly at the grid column, or kNoCell.
std::size_t cell_starting_at(const Row& row, std::size_t column)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < row.cells.size() && start <= column; ++i) {
        if (start == column)
            return i;
        start += effective_span(row.cells[i].props);
    }
    return kNoCell;
}

// True for either mark, since a merge can be carried on from its first cell or from a later one. A
// cell that covers the column but starts further left does not count.
bool takes_part_in_merge(const Row& row, std::size_t column)
{
    const std::size_t k = cell_starting_at(row, column);
    return k != kNoCell && row.cells[k].props.vmerge != VMerge::None;
}

bool continues_at(const Row& row, std::size_t column)
{
    const std::size_t k = cell_starting_at(row, column);
    return k != kNoCell && row.cells[k].props.vmerge == VMerge::Continue;
}

}

void remove_row(Table& table, std::size_t row)
{
    if (row >= table.rows.size())
        return;
    // After the erase, `row` names the seam between the row above and the one that moved up; it
    // equals the row count when the last row went, which the mending accepts.
    table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(row));
    mend_vertical_merges_at(table, row);
}

// Repairs the marks on both sides of the edge above `row`; the row count itself stands for the
// table's bottom edge. Removing the top of Restart, Continue, Continue leaves two Continue cells,
// and the first becomes Restart. Removing the second row of Restart, Continue leaves a lone
// Restart, which becomes None.
void mend_vertical_merges_at(Table& table, std::size_t row)
{
    if (row > table.rows.size())
        return;
    if (row < table.rows.size()) {
        Row& here = table.rows[row];
        std::size_t column = 0;
        for (Cell& cell : here.cells) {
            const std::size_t start = column;
            column += effective_span(cell.props);
            if (cell.props.vmerge != VMerge::Continue || (row > 0 && takes_part_in_merge(table.rows[row - 1], start)))
                continue;
            // The orphaned cell becomes the new top if the row below still continues it; otherwise
            // it is an ordinary cell.
            const bool continued = row + 1 < table.rows.size() && continues_at(table.rows[row + 1], start);
            cell.props.vmerge = continued ? VMerge::Restart : VMerge::None;
        }
    }
    if (row == 0)
        return;
    Row& above = table.rows[row - 1];
    std::size_t column = 0;
    for (Cell& cell : above.cells) {
        const std::size_t start = column;
        column += effective_span(cell.props);
        // A Restart needs a Continue right below it. A Continue in this row is left alone, as it
        // may be the last cell of its merge.
        if (cell.props.vmerge == VMerge::Restart && (row == table.rows.size() || !continues_at(table.rows[row], start)))
            cell.props.vmerge = VMerge::None;
    }
}

void mend_all_vertical_merges(Table& table)
{
    // Top down, so that an edge sees the row above it already settled.
    for (std::size_t row = 0; row <= table.rows.size(); ++row)
        mend_vertical_merges_at(table, row);
}

// Asks whether the edge above the row runs through a merge. A Continue with no merged cell above
// it at the same column does not count.
bool row_continues_merge(const Table& table, std::size_t row)
{
    if (row == 0 || row >= table.rows.size())
        return false;
    std::size_t column = 0;
    for (const Cell& cell : table.rows[row].cells) {
        const std::size_t start = column;
        column += effective_span(cell.props);
        if (cell.props.vmerge == VMerge::Continue && takes_part_in_merge(table.rows[row - 1], start))
            return true;
    }
    return false;
}

// Joins cells `first` to `last` into the first, appending their blocks in order and adding up
// their spans, so later cells keep their grid columns.
void merge_cells_in_row(Table& table, std::size_t row, std::size_t first, std::size_t last)
{
    if (row >= table.rows.size())
        return;
    std::vector<Cell>& cells = table.rows[row].cells;
    if (first >= last || last >= cells.size())
        return;
    Cell& target = cells[first];
    // A span of 0 stands for one column; adding to the 0 itself would lose that column.
    std::uint32_t span = std::max<std::uint32_t>(target.props.span, 1);
    for (std::size_t i = first + 1; i <= last; ++i) {
        span += std::max<std::uint32_t>(cells[i].props.span, 1);
        for (SharedBlock& block : cells[i].blocks)
            target.blocks.push_back(std::move(block));
    }
    target.props.span = span;
    // Removes only cells after `first`, so `target` stays valid.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                cells.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // Drops one leading empty paragraph, so joining an empty cell with a filled one does not begin
    // with a blank line; the last block is never removed.
    if (target.blocks.size() > 1 && is_empty_paragraph(target.blocks.front()))
        target.blocks.erase(target.blocks.begin());
}

// Works in two passes: first each row's cells are joined across the columns and marked, then the
// content of the lower rows is gathered in the top cell. Cells that only partly lie in the column
// range are taken whole, and rows that end before `first_column` are skipped.
void merge_cells(Table& table, std::size_t first_row, std::size_t last_row, std::size_t first_column,
                 std::size_t last_column)
{
    if (first_row >= table.rows.size() || first_row > last_row || first_column > last_column)
        return;
    const std::size_t end_row = std::min(last_row, table.rows.size() - 1);
    const bool single_row = first_row == end_row;
    for (std::size_t r = first_row; r <= end_row; ++r) {
        const Row& row = table.rows[r];
        const std::size_t k = cell_covering(row, first_column);
        if (k == row.cells.size())
            continue;
        // A row that ends inside the range is merged up to its last cell.
        const std::size_t l = std::min(cell_covering(row, last_column), row.cells.size() - 1);
        merge_cells_in_row(table, r, k, l);
        table.rows[r].cells[k].props.vmerge =
            single_row ? VMerge::None : (r == first_row ? VMerge::Restart : VMerge::Continue);
    }
    if (single_row)
        return;
    const std::size_t top = cell_covering(table.rows[first_row], first_column);
    if (top == table.rows[first_row].cells.size())
        return;
    for (std::size_t r = first_row + 1; r <= end_row; ++r) {
        Row& row = table.rows[r];
        // Finds the same cell as in the first pass, because joining cells leaves the row's sum of
        // spans unchanged.
        const std::size_t k = cell_covering(row, first_column);
        if (k == row.cells.size())
            continue;
        // Content goes to the top cell in row order, and the continuing cell gets a fresh
        // paragraph instead of an empty block list.
        BlockList moved = std::exchange(row.cells[k].blocks, new_cell().blocks);
        BlockList& into = table.rows[first_row].cells[top].blocks;
        into.insert(into.end(), std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    }
}

// Asking for 0 or 1 parts changes nothing. A cell with enough columns of its own is divided
// without touching the grid: span 3 in 2 parts gives spans 2 and 1. With fewer columns than parts,
// the grid itself has to be split.
void split_cell(Table& table, std::size_t row, std::size_t cell, std::size_t parts)
{
    const std::uint32_t n = parts == 0 ? 1 : static_cast<std::uint32_t>(std::min(parts, kMaxGridColumns));
    if (n < 2 || row >= table.rows.size() || cell >= table.rows[row].cells.size())
        return;
    std::vector<Cell>& cells = table.rows[row].cells;
    const std::uint32_t span = effective_span(cells[cell].props);
    if (span >= n)
        split_within_span(cells[cell], cells, cell, span, n);
    else
        split_across_grid(table, row, cell, span, n);
}

ContentControl new_content_control(ControlKind kind)
{
    ContentControl control;
    // The named kinds win over the generic lambda, which takes the remaining ones. The text must
    // be chosen before `kind` is moved from below.
    control.placeholderText = std::visit(
        base::overloaded{
            [](const ControlKind::RichText&) { return "Type here."; },
            [](const ControlKind::Text&) { return "Type here."; },
            [](const ControlKind::Gallery&) { return "Type here."; },
            [](const ControlKind::ComboBox&) { return "Pick an option."; },
            [](const ControlKind::DropDown&) { return "Pick an option."; },
            [](const ControlKind::Date&) { return "Pick a date."; },
            [](const auto&) { return ""; },
        },
        kind.value);
    control.kind = std::move(kind);
    return control;
}

}
