/*
 * Edits the structure of tables and declares the specs under which the table commands are offered.
 * A handler finds the caret's table with require_table_caret, may widen its reach with
 * selected_table_cells, edits a mutable table from table_mut_at and answers with the new caret or
 * selection. Deletions first pass the text to delete_tracked_table_text and change the structure
 * only when that has not handled the request. Cells are addressed both by index within their row
 * and by grid column; the two differ as soon as an earlier cell in the row spans several columns,
 * so code here converts between them. The constexpr spec arrays pair handlers with their
 * parameters and are handed out as spans by the last three functions.
 */
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/text/collation.h"
#include "doc/edit/edit.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "doc/section.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/edit/caret.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/props_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace calvera::engine {

CommandError not_in_table() { return CommandError::not_available(std::string(kNotInTable)); }

// A JSON number as a double; none for other types.
std::optional<double> number_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->as_f64();
}

// A missing key and a value that is not a string both give none. The result is a view, not a copy,
// so the params have to outlive its use.
std::optional<std::string_view> text_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value ? value->as_string() : std::nullopt;
}

std::optional<bool> bool_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value && value->is_bool() ? value->as_bool() : std::nullopt;
}

// Finite numbers only, clamped; others give none.
std::optional<float> clamped_param(const json::Value& params, std::string_view key, float lo, float hi)
{
    const auto number = number_param(params, key);
    // The test is made on the float, not the double: 1e300 becomes infinite in a float and is
    // dropped here rather than clamped to hi. NaN has to be stopped here as well, because
    // std::clamp would hand it back unchanged.
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return std::clamp(static_cast<float>(*number), lo, hi);
}

// Cells sit two levels below their table in a block path, row first and then cell. The table at
// {4} gives {4, 2, 1} for row 2, cell 1. Both numbers are indices, not grid columns.
doc::BlockPath child_path(const doc::BlockPath& table, std::size_t row, std::size_t cell)
{
    doc::BlockPath path = table;
    path.push_back(static_cast<std::uint32_t>(row));
    path.push_back(static_cast<std::uint32_t>(cell));
    return path;
}

// A row or cell outside the table counts as one column wide, so callers can compute start + span -
// 1 without checking the position first.
std::size_t cell_span_at(const doc::Table& table, std::size_t row, std::size_t cell)
{
    if (row >= table.rows.size() || cell >= table.rows[row].cells.size())
        return 1;
    return doc::effective_span(table.rows[row].cells[cell].props);
}

namespace {

// --- Structure ---------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> delete_table(Session& session, const TableCaret& caret)
{
    // Collects the text of the whole table, and below it the index of each row, so that the
    // tracked path is told that entire rows are going and not just their contents.
    const auto ranges = cell_text_ranges(session, caret.story, {caret.table});
    TableRows whole{caret.table, {}};
    if (const auto* table = doc::table_at(session.document, caret.story, caret.table))
        for (std::size_t row = 0; row < table->rows.size(); ++row)
            whole.rows.push_back(row);
    // A result here means the request has been dealt with, and the table block must then stay
    // where it is. Removal below runs only when nothing came back; an error leaves the function
    // through TRY.
    if (auto handled = TRY(delete_tracked_table_text(session, ranges, &whole)))
        return *handled;
    auto removed = doc::remove_block_at(session.document, caret.story, caret.table);
    if (!removed)
        return tl::make_unexpected(command_error_from_doc(removed.error()));
    // The removed table's path may now name a different block or none at all, so the position is
    // clamped to the document before it becomes the caret.
    session.selection = selection_caret(doc::clamp_pos(session.document, doc::Pos{caret.story, caret.table, 0}));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> table_delete_table(Session& session, const json::Value&)
{
    return delete_table(session, TRY(require_table_caret(session)));
}

[[nodiscard]] Result<json::Value> table_delete_row(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // Several selected cells can share a row; the set keeps each row once and in ascending order,
    // which the size test and the reverse loop below both depend on.
    std::set<std::size_t> rows;
    for (const auto& cell : selected_table_cells(session))
        rows.insert(cell.row);
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    // Taking out every row would leave a table without rows, so that case becomes the deletion of
    // the table itself. So does a lookup that finds no table, where delete_table reports the error
    // from the removal.
    if (!table || rows.size() >= table->rows.size())
        return delete_table(session, caret);
    // A path that ends at the row stands for all cells in it: for the table at {4}, {4, 2} is the
    // prefix of row 2's text.
    std::vector<doc::BlockPath> prefixes;
    for (const std::size_t row : rows) {
        auto path = caret.table;
        path.push_back(static_cast<std::uint32_t>(row));
        prefixes.push_back(std::move(path));
    }
    const TableRows whole{caret.table, {rows.begin(), rows.end()}};
    if (auto handled =
            TRY(delete_tracked_table_text(session, cell_text_ranges(session, caret.story, prefixes), &whole)))
        return *handled;
    // The mutable table is fetched after the tracked-text step, since the pointer read earlier is
    // const and was taken before that call.
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // Rows go from the highest index down, so the indices still waiting stay right. With rows 1
    // and 2 selected, removing 1 first would turn row 2 into row 1 and the second removal would
    // hit its neighbour.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < target->rows.size())
            doc::remove_row(*target, *it);
    return caret_to_cell(session, caret.table, caret.row, 0);
}

// Works in grid columns, not cell indices, so that a column is removed in full even where rows
// divide the grid differently. The selected cells are turned into a set of columns, the text of
// cells lying wholly inside the set goes through the tracked path, and then the columns are
// deleted from the grid.
[[nodiscard]] Result<json::Value> table_delete_column(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto cells = selected_table_cells(session);
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // With one grid column or none, deleting a column leaves nothing to keep, so the whole table
    // goes.
    if (table->grid.size() <= 1)
        return delete_table(session, caret);
    const std::size_t grid = table->grid.size();
    std::set<std::size_t> cols;
    for (const auto& ref : cells) {
        const std::size_t s = ref.row < table->rows.size() ? doc::cell_grid_column(*table, ref.row, ref.cell) : 0;
        const std::size_t w = ref.row < table->rows.size() ? cell_span_at(*table, ref.row, ref.cell) : 1;
        // A cell adds each column it covers: one starting at column 1 with span 2 adds 1 and 2.
        // The bound at grid keeps a span that runs past the grid from adding columns that do not
        // exist.
        for (std::size_t c = s; c < std::min(s + w, grid); ++c)
            cols.insert(c);
    }
    // When the selection yields no columns, the column where the caret's cell starts is used.
    if (cols.empty())
        cols.insert(doc::cell_grid_column(*table, caret.row, caret.cell));
    if (cols.size() >= grid)
        return delete_table(session, caret);

    // Gathers the cells that vanish entirely. A cell that also covers a column being kept survives
    // in narrower form, so its text must not be offered for deletion: with column 1 going, a cell
    // over columns 0 and 1 is left out.
    std::vector<doc::BlockPath> prefixes;
    for (std::size_t r = 0; r < table->rows.size(); ++r) {
        std::size_t start = 0;
        for (std::size_t c = 0; c < table->rows[r].cells.size(); ++c) {
            const std::size_t span = doc::effective_span(table->rows[r].cells[c].props);
            // The end is held to the grid but stays at least one past the start. Without that, a
            // cell starting at or past the grid's edge would have an empty range and all would
            // remain true with nothing tested. With grid 3 and start 3, min gives 3, max gives 4,
            // and column 3 is looked up.
            const std::size_t end = std::max(std::min(start + span, grid), start + 1);
            bool all = true;
            for (std::size_t k = start; k < end; ++k)
                all = all && cols.contains(k);
            if (all)
                prefixes.push_back(child_path(caret.table, r, c));
            // The start advances by the full span, not the clipped one, so it remains the sum of
            // the spans before the next cell.
            start += span;
        }
    }
    // Unlike the row and table deletions, no row list is passed, because only parts of rows are
    // going.
    if (auto handled = TRY(delete_tracked_table_text(session, cell_text_ranges(session, caret.story, prefixes))))
        return *handled;
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // Columns go from right to left, so that removing one does not renumber those still to be
    // removed.
    for (auto it = cols.rbegin(); it != cols.rend(); ++it)
        doc::delete_grid_column(*target, *it);
    // Should the removal have left no rows, the empty table is deleted as well.
    if (target->rows.empty())
        return delete_table(session, caret);
    // The caret moves to the cell on the left of its old one. The zero case is kept apart because
    // the index is unsigned and 0 - 1 would wrap to a huge number.
    return caret_to_cell(session, caret.table, caret.row, caret.cell == 0 ? 0 : caret.cell - 1);
}

[[nodiscard]] Result<json::Value> table_delete_cells(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    // Acts on the caret's cell, and just when its row holds at least one more, so the row cannot
    // end up without cells. Otherwise nothing is removed and the caret merely goes to the row's
    // first cell.
    if (table && caret.row < table->rows.size() && table->rows[caret.row].cells.size() > 1 &&
        caret.cell < table->rows[caret.row].cells.size()) {
        const auto ranges = cell_text_ranges(session, caret.story, {child_path(caret.table, caret.row, caret.cell)});
        if (auto handled = TRY(delete_tracked_table_text(session, ranges)))
            return *handled;
        doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
        auto& row_cells = target->rows[caret.row].cells;
        row_cells.erase(row_cells.begin() + static_cast<std::ptrdiff_t>(caret.cell));
        // The cells after it move left, out from under the merges above and below them.
        doc::mend_vertical_merges_at(*target, caret.row);
        // The row below needs the same care, since its cells may have continued a merge from the
        // cells that have just shifted.
        doc::mend_vertical_merges_at(*target, caret.row + 1);
    }
    return caret_to_cell(session, caret.table, caret.row, 0);
}

// Merges the rectangle around the selected cells. Its corners are first found as row and cell
// indices, then turned into grid columns by way of the top row, because the same cell index can
// stand over different columns in other rows.
[[nodiscard]] Result<json::Value> table_merge(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto cells = selected_table_cells(session);
    if (cells.size() < 2)
        return tl::make_unexpected(CommandError::failed("select two or more cells to merge"));
    // Starts all four bounds from the first selected cell; this needs a non-empty list, which the
    // size check above ensures.
    std::size_t top = cells.front().row, bottom = top, lo = cells.front().cell, hi = lo;
    for (const auto& c : cells) {
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        lo = std::min(lo, c.cell);
        hi = std::max(hi, c.cell);
    }
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    std::size_t first = 0, last = 0;
    if (top < table->rows.size()) {
        first = doc::cell_grid_column(*table, top, lo);
        // The last column is inclusive. If the top row's cells span 1, 2 and 2 columns and cells 1
        // and 2 are selected, first is 1 and last is 3 + 2 - 1 = 4.
        last = doc::cell_grid_column(*table, top, hi) + cell_span_at(*table, top, hi) - 1;
    }
    // The cells that join the first cell of a row bring their text but not their empty paragraphs.
    for (std::size_t r = top; r <= bottom && r < table->rows.size(); ++r) {
        auto& row = table->rows[r];
        const auto k = cell_at_grid_column(row, first);
        const auto l = cell_at_grid_column(row, last);
        // A row with no cell at the first or last column is left as it is.
        if (!k || !l)
            continue;
        // Begins after the first cell, which keeps its blank paragraphs, and has to run before
        // merge_cells, while the joining cells can still be told apart. Blocks that are not
        // paragraphs, such as a nested table, stay too.
        for (std::size_t c = *k + 1; c <= *l; ++c)
            std::erase_if(row.cells[c].blocks, [](const doc::SharedBlock& block) {
                const auto* paragraph = block->paragraph();
                return paragraph && paragraph->text().empty();
            });
    }
    doc::merge_cells(*table, top, bottom, first, last);
    return caret_to_cell(session, caret.table, top, lo);
}

// Reads the number of columns leniently: a missing, negative or non-finite value leaves the
// default of 2, fractions are cut off, and the rest is clamped. So 2.9 gives 2 and 0 gives 1.
[[nodiscard]] Result<json::Value> table_split(Session& session, const json::Value& params)
{
    std::size_t n = 2;
    // The cap at 1e6 comes before the cast, because converting a double too large for size_t is
    // undefined behaviour; the clamp alone would act too late.
    if (const auto number = number_param(params, "columns"); number && std::isfinite(*number) && *number >= 0)
        n = std::clamp<std::size_t>(static_cast<std::size_t>(std::min(*number, 1e6)), 1, doc::kMaxGridColumns);
    const TableCaret caret = TRY(require_table_caret(session));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    doc::split_cell(*table, caret.row, caret.cell, n);
    return caret_to_cell(session, caret.table, caret.row, caret.cell);
}

// Moves the caret's row and those below it into a second table, placed after the first with a new
// empty paragraph between them. The caret ends up in that paragraph.
[[nodiscard]] Result<json::Value> table_split_table(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // A split above row 0 would leave the first table without rows.
    if (caret.row == 0)
        return tl::make_unexpected(CommandError::failed("can't split at the first row"));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // The second table starts with the same properties and grid, so its rows keep their column
    // layout. The closing control count passes to it and is zeroed on the first, since the second
    // is now the one that comes last.
    doc::Table second;
    second.props = table->props;
    second.grid = table->grid;
    second.controls.close = table->controls.close;
    table->controls.close = 0;
    // Bounded by the row count so that the iterators below stay within the vector.
    const std::size_t at = std::min(caret.row, table->rows.size());
    second.rows.assign(std::make_move_iterator(table->rows.begin() + static_cast<std::ptrdiff_t>(at)),
                       std::make_move_iterator(table->rows.end()));
    // The rows were moved from, not removed, so their emptied shells still have to be erased.
    table->rows.erase(table->rows.begin() + static_cast<std::ptrdiff_t>(at), table->rows.end());
    // A merge running across the split ends above it and starts afresh below it.
    doc::mend_vertical_merges_at(*table, table->rows.size());
    doc::mend_vertical_merges_at(second, 0);
    // The path's last number is the table's place among its siblings, so the same arithmetic
    // serves a table nested in a cell. For the table at {4}, the paragraph goes to {5} and the
    // second table to {6}; the paragraph has to go in first so that the later index exists.
    const std::uint32_t i = caret.table.back();
    const auto paragraph_path = doc::with_last_index(caret.table, i + 1);
    TRY(doc::insert_block_at(session.document, caret.story, paragraph_path, doc::Block(doc::new_paragraph())));
    TRY(doc::insert_block_at(session.document, caret.story, doc::with_last_index(caret.table, i + 2),
                             doc::Block(std::move(second))));
    session.selection = selection_caret(doc::Pos{caret.story, paragraph_path, 0});
    return selection_to_json(session);
}

// The part is a template argument because a handler receives just the session and the params. Each
// instance is thus a separate function that a spec can point to.
template <TablePart::Kind kind>
[[nodiscard]] Result<json::Value> table_select_part(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    return select_table_part(session, caret.table, {kind, caret.row, caret.cell});
}

// Selects full-height columns. The range starts as the columns of the caret's cell and is widened
// by each selected cell: a caret cell at column 2 with a selected cell over columns 0 and 1 gives
// 0 to 2, which then runs from the first row to the last.
[[nodiscard]] Result<json::Value> table_select_column(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(not_in_table());
    const bool has_row = caret.row < table->rows.size();
    std::size_t first = has_row ? doc::cell_grid_column(*table, caret.row, caret.cell) : 0;
    // The last column is inclusive, hence the - 1. For a caret row outside the table the span
    // counts as 1, so last equals first and the subtraction cannot wrap.
    std::size_t last = first + (has_row ? cell_span_at(*table, caret.row, caret.cell) : 1) - 1;
    for (const auto& ref : selected_table_cells(session)) {
        const std::size_t start = doc::cell_grid_column(*table, ref.row, ref.cell);
        first = std::min(first, start);
        last = std::max(last, start + cell_span_at(*table, ref.row, ref.cell) - 1);
    }
    // An empty table is handled apart, because size() - 1 would wrap around on an unsigned zero.
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    return select_cell_rect(session, caret.story, caret.table, 0, last_row, first, last);
}

// Binds the side at compile time, as table_select_part does with its kind, so that one
// implementation gives two handlers.
template <bool below>
[[nodiscard]] Result<json::Value> table_insert_rows_command(Session& session, const json::Value&)
{
    return insert_table_rows(session, below);
}

template <bool right>
[[nodiscard]] Result<json::Value> table_insert_column_command(Session& session, const json::Value&)
{
    return insert_table_column(session, right);
}

constexpr CommandTraits kTableTraits{};
constexpr CommandTraits kSelectTraits{.macro = MacroRule::Always};

// The declared range agrees with the clamp in table_split, so change both together. Fallbacks
// throughout these lists are JSON text: a number stands bare, while a string carries its own
// quotes, as in "\"tab\"".
constexpr ParamSpec kSplitParams[] = {
    {.name = "columns", .type = ParamType::Count, .fallback = "2", .min = 1, .max = doc::kMaxGridColumns}};
constexpr ParamSpec kStyleParams[] = {
    {.name = "style", .type = ParamType::String, .required = true, .description = "a table style's id"}};
constexpr ParamSpec kLookParams[] = {
    {.name = "headerRow", .type = ParamType::Boolean},  {.name = "totalRow", .type = ParamType::Boolean},
    {.name = "bandedRows", .type = ParamType::Boolean}, {.name = "firstColumn", .type = ParamType::Boolean},
    {.name = "lastColumn", .type = ParamType::Boolean}, {.name = "bandedColumns", .type = ParamType::Boolean},
};
constexpr ParamSpec kShadingParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or null, the shading goes"}};
constexpr std::string_view kCellAlignNames[] = {"topLeft",    "topCenter",    "topRight",
                                                "centerLeft", "center",       "centerRight",
                                                "bottomLeft", "bottomCenter", "bottomRight"};
// Other names are refused with "unknown alignment".
constexpr ParamSpec kCellAlignParams[] = {
    {.name = "value", .type = ParamType::String, .fallback = "\"topLeft\"", .choices = kCellAlignNames}};
constexpr std::string_view kAutofitModes[] = {"contents", "window", "fixed"};
constexpr ParamSpec kAutofitParams[] = {
    {.name = "mode", .type = ParamType::String, .fallback = "\"window\"", .choices = kAutofitModes}};
constexpr ParamSpec kColumnWidthParams[] = {{.name = "width",
                                             .type = ParamType::Number,
                                             .required = true,
                                             .min = kMinLength,
                                             .max = doc::kMaxLength,
                                             .description = "points"}};
constexpr std::string_view kRowHeightRules[] = {"atLeast", "exact"};
constexpr ParamSpec kRowHeightParams[] = {
    {.name = "height", .type = ParamType::Number, .required = true, .min = 1, .max = doc::kMaxLength,
     .description = "points"},
    {.name = "rule", .type = ParamType::String, .fallback = "\"atLeast\"", .choices = kRowHeightRules,
     .description = "other texts are refused"},
};
// One of the two is needed; an empty text clears.
constexpr ParamSpec kAltTextParams[] = {
    {.name = "text", .type = ParamType::String, .description = "the description"},
    {.name = "title", .type = ParamType::String},
};
constexpr ParamSpec kSortParams[] = {
    {.name = "column", .type = ParamType::Count, .fallback = "0", .description = "0-based"},
    {.name = "descending", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "header", .type = ParamType::Boolean, .description = "left out: whether the first row repeats as a header"},
};
constexpr std::string_view kToTextSeparators[] = {"tab", "comma", "paragraph"};
constexpr ParamSpec kToTextParams[] = {
    {.name = "separator", .type = ParamType::String, .fallback = "\"tab\"", .choices = kToTextSeparators}};
constexpr ParamSpec kFormulaParams[] = {
    {.name = "formula", .type = ParamType::String, .fallback = "\"=SUM(ABOVE)\""}};
constexpr ParamSpec kTableRtlParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, the table's direction toggles"}};
// Shorter than kToTextSeparators: paragraphs can be the separator when a table becomes text, but
// are not offered in the other direction.
constexpr std::string_view kFromTextSeparators[] = {"tab", "comma"};
constexpr ParamSpec kFromTextParams[] = {
    {.name = "separator", .type = ParamType::String, .fallback = "\"tab\"", .choices = kFromTextSeparators}};
constexpr std::string_view kQuickKinds[] = {"calendar", "tabular", "matrix"};
constexpr ParamSpec kQuickParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"tabular\"", .choices = kQuickKinds}};
constexpr ParamSpec kDeleteStyleParams[] = {
    {.name = "style", .type = ParamType::String, .description = "left out: the current table's"}};
// A margin outside 0-144 points, or not a number, is refused.
constexpr ParamSpec kCellMarginParams[] = {
    {.name = "top", .type = ParamType::Number, .min = 0, .max = 144, .description = "points"},
    {.name = "left", .type = ParamType::Number, .min = 0, .max = 144, .description = "points"},
    {.name = "bottom", .type = ParamType::Number, .min = 0, .max = 144, .description = "points"},
    {.name = "right", .type = ParamType::Number, .min = 0, .max = 144, .description = "points"},
};
// Shared by the border painter and the borders command, so a kind added here is declared for both.
constexpr std::string_view kPainterKinds[] = {"all", "outside", "inside", "none", "top", "bottom", "left", "right"};
constexpr ParamSpec kBorderPainterParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"all\"", .choices = kPainterKinds},
    {.name = "width", .type = ParamType::Number, .fallback = "0.5", .description = "points"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
};

constexpr ParamSpec kBordersParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"all\"", .choices = kPainterKinds},
    {.name = "width", .type = ParamType::Number, .fallback = "0.5", .min = 0.25, .max = 6, .description = "points"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
};
constexpr std::string_view kCellDirections[] = {"horizontal", "down", "up"};
// Also lrTb, tbRl and btLr; other texts are refused.
constexpr ParamSpec kCellDirectionParams[] = {
    {.name = "value", .type = ParamType::String, .choices = kCellDirections,
     .description = "left out: the next direction after the caret cell's"}};
constexpr ParamSpec kRepeatHeaderParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "the caret's row repeats; left out, it toggles"}};

constexpr ParamSpec kInsertTableParams[] = {
    {.name = "rows", .type = ParamType::Count, .fallback = "2", .min = 1, .max = 1000},
    {.name = "cols", .type = ParamType::Count, .fallback = "2", .min = 1, .max = doc::kMaxGridColumns},
    {.name = "style", .type = ParamType::String, .description = "a table style's id; an unknown one is refused"},
};

// Row, column and cell settings apply to the caret's; with no setting, the current ones are answered.
constexpr std::array<std::string_view, 3> kTableAligns = {"left", "center", "right"};
constexpr std::array<std::string_view, 3> kCellVAligns = {"top", "center", "bottom"};
// The settings that null can clear (width, rowHeight, cellWidth) are declared as Any, since a null
// is not a number; columnWidth cannot be cleared and stays a Number.
constexpr ParamSpec kTablePropertiesParams[] = {
    {.name = "align", .type = ParamType::Enum, .choices = kTableAligns},
    {.name = "rtl", .type = ParamType::Boolean, .description = "right-to-left table"},
    {.name = "width", .type = ParamType::Any, .min = kMinLength, .max = kMaxLength, .description = "points; null clears it"},
    {.name = "widthPct", .type = ParamType::Number, .min = 1, .max = 100, .description = "percent of the page's text width"},
    {.name = "indent", .type = ParamType::Number, .min = -kMaxLength, .max = kMaxLength, .description = "points"},
    {.name = "rowHeight", .type = ParamType::Any, .min = 1, .max = kMaxLength, .description = "points; null clears it"},
    {.name = "rowHeightRule", .type = ParamType::Enum, .choices = kRowHeightRules},
    {.name = "allowBreak", .type = ParamType::Boolean, .description = "the row may break across pages"},
    {.name = "headerRow", .type = ParamType::Boolean, .description = "the row repeats at the top of each page"},
    {.name = "columnWidth", .type = ParamType::Number, .min = kMinLength, .max = kMaxLength, .description = "points"},
    {.name = "cellWidth", .type = ParamType::Any, .min = kMinLength, .max = kMaxLength, .description = "points; null clears it"},
    {.name = "valign", .type = ParamType::Enum, .choices = kCellVAligns, .description = "the cell's vertical alignment"},
};

// Fills in what the table commands have in common, above all the need_table_at_caret condition.
// The params text describes the arguments for a reader and declared holds them in structured form;
// nothing ties the two together, so an edit to one has to be repeated in the other.
constexpr CommandSpec table_spec(std::string_view id, std::string_view label, std::string_view group, HandlerFn handler,
                                 std::string_view params = "{}", ParamList declared = {})
{
    return CommandSpec{id, label, group, "", params, need_table_at_caret, handler, true, kTableTraits, declared};
}

// Differs from table_spec in its fixed group and usage text, in the select traits and in passing
// false for the flag after the handler.
constexpr CommandSpec select_spec(std::string_view id, std::string_view label, HandlerFn handler,
                                  ParamList declared = {})
{
    return CommandSpec{id, label, "Table Layout › Table › Select", "", "{}", need_table_at_caret, handler, false,
                       kSelectTraits, declared};
}

constexpr std::string_view kRows = "Table Layout › Rows & Columns";
constexpr std::string_view kDelete = "Table Layout › Rows & Columns › Delete";
constexpr std::string_view kMerge = "Table Layout › Merge";
constexpr std::string_view kStyles = "Table Design › Table Styles";
constexpr std::string_view kAlignment = "Table Layout › Alignment";
constexpr std::string_view kCellSize = "Table Layout › Cell Size";
constexpr std::string_view kData = "Table Layout › Data";

// Commands built with table_spec or select_spec require a table at the caret. The conversion from
// text, the quick tables and the three style commands have to work without one, so they are
// written out as CommandSpec with always_available.
constexpr std::array kTableCommands = {
    table_spec("table.insertRowAbove", "Insert Above", kRows, table_insert_rows_command<false>, "{}", kNoParams),
    table_spec("table.insertRowBelow", "Insert Below", kRows, table_insert_rows_command<true>, "{}", kNoParams),
    table_spec("table.insertColumnLeft", "Insert Left", kRows, table_insert_column_command<false>, "{}", kNoParams),
    table_spec("table.insertColumnRight", "Insert Right", kRows, table_insert_column_command<true>, "{}", kNoParams),
    table_spec("table.deleteRow", "Delete Rows", kDelete, table_delete_row, "{}", kNoParams),
    table_spec("table.deleteColumn", "Delete Columns", kDelete, table_delete_column, "{}", kNoParams),
    table_spec("table.deleteTable", "Delete Table", kDelete, table_delete_table, "{}", kNoParams),
    table_spec("table.deleteCells", "Delete Cells", kDelete, table_delete_cells, "{}", kNoParams),
    table_spec("table.merge", "Merge Cells", kMerge, table_merge, "{}", kNoParams),
    table_spec("table.split", "Split Cells", kMerge, table_split, R"d({"columns"?: n (default 2)})d",
               declare_params(kSplitParams)),
    table_spec("table.splitTable", "Split Table", kMerge, table_split_table, "{}", kNoParams),
    table_spec("table.style", "Table Styles", kStyles, table_style, R"d({"style": string})d", declare_params(kStyleParams)),
    table_spec("table.look", "Table Style Options", "Table Design › Table Style Options", table_look,
               R"d({"headerRow"?: bool, "totalRow"?: bool, "bandedRows"?: bool, "firstColumn"?: bool, "lastColumn"?: bool, "bandedColumns"?: bool})d",
               declare_params(kLookParams)),
    table_spec("table.shading", "Shading", kStyles, table_shading, R"d({"color"?: "RRGGBB" | null})d",
               declare_params(kShadingParams)),
    table_spec("table.borders", "Borders", "Table Design › Borders", table_borders,
               R"d({"kind"?: "all|outside|inside|none|top|bottom|left|right" (default all), "width"?: pt, "color"?: "RRGGBB"})d",
               declare_params(kBordersParams)),
    table_spec("table.cellAlign", "Alignment", kAlignment, table_cell_align,
               R"d({"value"?: "topLeft|topCenter|…|bottomRight" (default topLeft)})d", declare_params(kCellAlignParams)),
    table_spec("table.textDirection", "Text Direction", kAlignment, table_text_direction,
               R"d({"value"?: "horizontal|down|up"} (default: the next direction after the caret cell's))d",
               declare_params(kCellDirectionParams)),
    table_spec("table.autofit", "AutoFit", kCellSize, table_autofit, R"d({"mode"?: "contents|window|fixed" (default window)})d",
               declare_params(kAutofitParams)),
    table_spec("table.distributeColumns", "Distribute Columns", kCellSize, table_distribute_columns, "{}", kNoParams),
    table_spec("table.distributeRows", "Distribute Rows", kCellSize, table_distribute_rows, "{}", kNoParams),
    table_spec("table.columnWidth", "Table Column Width", kCellSize, table_column_width,
               R"d({"width": pt} (every column the selection covers, the caret cell's without one; the table's preferred width is cleared so the columns get exactly this))d",
               declare_params(kColumnWidthParams)),
    table_spec("table.rowHeight", "Table Row Height", kCellSize, table_row_height,
               R"d({"height": pt, "rule"?: "atLeast|exact"} (every row the selection covers, the caret's without one))d",
               declare_params(kRowHeightParams)),
    table_spec("table.repeatHeader", "Repeat Header Rows", kData, table_repeat_header, R"d({"value"?: bool})d",
               declare_params(kRepeatHeaderParams)),
    table_spec("table.altText", "Alt Text", "Table Layout › Table › Properties", table_alt_text,
               R"d({"text"?: string, "title"?: string} (one of them; empty clears))d", declare_params(kAltTextParams)),
    table_spec("table.sort", "Sort", kData, table_sort,
               R"d({"column"?: n, "descending"?: bool, "header"?: bool})d", declare_params(kSortParams)),
    table_spec("table.toText", "Convert to Text", kData, table_to_text, R"d({"separator"?: "tab|comma|paragraph"})d",
               declare_params(kToTextParams)),
    table_spec("table.formula", "Formula", kData, table_formula, R"d({"formula"?: "=SUM(ABOVE)"})d",
               declare_params(kFormulaParams)),
    select_spec("table.selectTable", "Select Table", table_select_part<TablePart::Kind::Whole>, kNoParams),
    select_spec("table.selectRow", "Select Row", table_select_part<TablePart::Kind::Row>, kNoParams),
    select_spec("table.selectColumn", "Select Column", table_select_column, kNoParams),
    select_spec("table.selectCell", "Select Cell", table_select_part<TablePart::Kind::Cell>, kNoParams),
    table_spec("table.rtl", "Right-to-Left Table", "Table Layout › Table", table_rtl,
               R"d({"value"?: bool} (true: the first column stands at the right; without a value it toggles))d",
               declare_params(kTableRtlParams)),
    table_spec("table.properties", "Properties", "Table Layout › Table", table_properties,
               R"d({"align"?: "left|center|right", "rtl"?: bool, "width"?: pt|null, "widthPct"?: percent, "indent"?: pt, "rowHeight"?: pt|null, "rowHeightRule"?: "atLeast|exact", "allowBreak"?: bool, "headerRow"?: bool, "columnWidth"?: pt, "cellWidth"?: pt|null, "valign"?: "top|center|bottom"} (row, column and cell settings apply to the caret's; without settings it returns the current ones))d",
               declare_params(kTablePropertiesParams)),
    CommandSpec{"table.fromText", "Convert Text to Table", "Insert › Tables", "", R"d({"separator"?: "tab|comma"})d",
                always_available, text_to_table, true, kTableTraits, declare_params(kFromTextParams)},
    CommandSpec{"table.quick", "Quick Tables", "Insert › Tables", "", R"d({"kind"?: "calendar|tabular|matrix"})d",
                always_available, table_quick, true, kTableTraits, declare_params(kQuickParams)},
    CommandSpec{"table.newStyle", "New Table Style", kStyles, "", kNewTableStyleParams, always_available,
                new_table_style_command, true, kTableTraits, declare_params(kNewTableStyleDecl)},
    CommandSpec{"table.modifyStyle", "Modify Table Style", kStyles, "", kModifyTableStyleParams, always_available,
                modify_table_style_command, true, kTableTraits, declare_params(kModifyTableStyleDecl)},
    CommandSpec{"table.deleteStyle", "Delete Table Style", kStyles, "",
                R"d({"style"?: string (default: the current table's)})d", always_available, delete_table_style_command,
                true, kTableTraits, declare_params(kDeleteStyleParams)},
};

// The upper limits in the usage text are typed in by hand, whereas the declared maximum for cols
// comes from doc::kMaxGridColumns; a change to that constant has to be carried over here.
constexpr std::array kInsertTableCommands = {
    CommandSpec{"insert.table", "Table", "Insert › Tables", "",
                R"d({"rows"?: n (default 2, at most 1000), "cols"?: n (default 2, at most 63), "style"?: string})d",
                always_available, insert_table, true, kTableTraits, declare_params(kInsertTableParams)},
};

// These two use always_available in place of need_table_at_caret, so the spec itself does not
// require the caret to be in a table.
constexpr std::array kTableToolsCommands = {
    CommandSpec{"table.cellMargins", "Cell Margins", kAlignment, "",
                R"d({"top"?, "left"?, "bottom"?, "right"? (pt, 0–144)} (omitted margins retain their current values; invalid values are refused))d",
                always_available, table_cell_margins, true, kTableTraits, declare_params(kCellMarginParams)},
    CommandSpec{"table.borderPainter", "Border Painter", "Table Design › Borders", "",
                R"d({"kind"?: "all|outside|inside|none|top|bottom|left|right" (default all), "width"?: pt (default 0.5), "color"?: "RRGGBB"})d",
                always_available, table_border_painter, true, kTableTraits, declare_params(kBorderPainterParams)},
};

}

// Inserts as many rows as the selection covers, in one block next to the caret's row, and puts the
// caret in the first of them. With change tracking on, the new rows are also marked as an
// insertion.
Result<json::Value> insert_table_rows(Session& session, bool below)
{
    const TableCaret caret = TRY(require_table_caret(session));
    std::set<std::size_t> rows;
    for (const auto& cell : selected_table_cells(session))
        rows.insert(cell.row);
    // At least one row goes in, even when no cells are reported as selected.
    const std::size_t n = std::max<std::size_t>(rows.size(), 1);
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    const std::size_t at = below ? caret.row + 1 : caret.row;
    const std::size_t before = table->rows.size();
    // The last argument keeps naming the caret's original row while the table grows. Inserting
    // above row 3, at is 3: the first pass names row 3, and the second names row 4, where that row
    // has been pushed. Inserting below, at is 4 and row 3 does not move, so no correction is
    // needed.
    for (std::size_t i = 0; i < n; ++i)
        doc::insert_row(*table, at, caret.row >= at ? caret.row + i : caret.row);
    if (session.document.settings->trackChanges && table->rows.size() > before) {
        // Rejecting the insertion takes the new rows away again.
        const std::uint32_t revision = intern_revision(session, doc::RevisionKind::Insert);
        // Fetched again because intern_revision was given the session in between, and the earlier
        // pointer is not relied on across that call.
        table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
        // Counts the rows that really appeared rather than those asked for. With 3 rows before, at
        // 2 and two added, rows 2 and 3 get the revision. The min covers a place past the old end,
        // where the new rows begin at before.
        for (std::size_t i = 0; i < table->rows.size() - before; ++i)
            table->rows[std::min(at, before) + i].props.ins = revision;
    }
    return caret_to_cell(session, caret.table, at, caret.cell);
}

// Inserts a grid column beside the caret's cell, then shrinks the columns in proportion so that
// the table keeps its former total width.
Result<json::Value> insert_table_column(Session& session, bool right)
{
    const TableCaret caret = TRY(require_table_caret(session));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    const bool has_row = caret.row < table->rows.size();
    const std::size_t s = has_row ? doc::cell_grid_column(*table, caret.row, caret.cell) : 0;
    const std::size_t w = has_row ? cell_span_at(*table, caret.row, caret.cell) : 1;
    // On the right, the new column goes after the whole span: a cell at column 1 with span 2 puts
    // it at 3, not at 2.
    const std::size_t at = right ? s + w : s;
    const std::size_t before = table->grid.size();
    doc::insert_grid_column(*table, at);
    // If the grid did not grow there is no new width to make room for, and reading one below would
    // pick an old column.
    if (table->grid.size() > before) {
        const float added = table->grid[std::min(at, before)];
        float total = 0;
        for (const float width : table->grid)
            total += width;
        // Scaling needs a positive width from before the insertion; otherwise the factor would be
        // zero or negative, or the division would be by zero.
        if (total - added > 0) {
            // For two columns of 100 and a new one of 100, the total is 300 and the factor 200 /
            // 300, so each becomes about 66.7 and the sum is 200 again.
            const float scale = (total - added) / total;
            for (float& width : table->grid)
                width *= scale;
        }
    }
    // After an insertion on the left, the caret's old cell index already names the new cell; on
    // the right, the new cell is one further on.
    return caret_to_cell(session, caret.table, caret.row, right ? caret.cell + 1 : caret.cell);
}

// Gives the text width of the section that holds the caret. A focus outside the body, as well as
// one with an empty path, falls back to the last section, and a document without sections gets the
// minimum extent.
float available_width_at_caret(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    if (sections.empty())
        return doc::kMinTextExtent;
    const auto& focus = session.selection.focus;
    std::size_t index = sections.size() - 1;
    // The first number of a body path is the top-level block, so a caret deep inside a table still
    // finds its section. The min keeps the index valid for the lookup below.
    if (focus.story == doc::StoryRef::body() && !focus.path.empty())
        index = std::min(doc::section_index_of_block(session.document, focus.path.front()), sections.size() - 1);
    return doc::section_text_width(sections[index].props);
}

// Shares the target width among columns that each have a minimum and a maximum. The sum equals the
// target when it lies between the two totals; a larger target is not filled up, and a smaller one
// is exceeded because no column drops below its minimum.
std::vector<float> fit_column_widths(const std::vector<ColumnMeasure>& columns, float target)
{
    float min_sum = 0, max_sum = 0;
    for (const auto& c : columns) {
        min_sum += c.min;
        max_sum += c.max;
    }
    std::vector<float> out;
    out.reserve(columns.size());
    for (const auto& c : columns) {
        // Both sums cover all columns, so every column takes the same branch. In the last one each
        // gets its minimum plus an equal fraction of its own slack: for (20, 100) and (30, 50)
        // with target 100, the sums are 50 and 150, the fraction is 50 / 100, and the widths are
        // 60 and 40.
        if (max_sum <= target)
            out.push_back(c.max);
        else if (min_sum >= target || max_sum - min_sum <= 0)
            out.push_back(c.min);
        else
            out.push_back(c.min + (target - min_sum) * (c.max - c.min) / (max_sum - min_sum));
    }
    return out;
}

// The spans point at constexpr arrays with static storage, so callers may keep them for as long as
// the program runs.
std::span<const CommandSpec> table_commands() { return kTableCommands; }
std::span<const CommandSpec> insert_table_commands() { return kInsertTableCommands; }
std::span<const CommandSpec> table_tools_commands() { return kTableToolsCommands; }

}
