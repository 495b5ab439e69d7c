/*
 * Carries out the table commands: structure, formatting, sizes, sorting, and conversion to and
 * from text, with lists at the end that tie each command id to its handler. Most handlers locate
 * the table from the caret, read the selected cells, and then take the table for writing;
 * `change_table` wraps these steps for formatting and sizes. Deletions first offer the text to
 * `delete_tracked_table_text` and stop if it answers. Cells are indexed within their row but
 * columns by grid position, so code that works on columns converts between the two wherever spans
 * can differ. Fitting to contents also needs a measuring callback set beforehand.
 */
#include "engine/cmd/table.h"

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
#include "engine/cmd/caret.h"
#include "engine/cmd/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table_access.h"
#include "engine/cmd/table_formula.h"
#include "engine/cmd/table_styles.h"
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

namespace {

// Smallest width in points that the commands here give a column, a cell or the table. Row heights
// have their own lower limit of 1.
constexpr float kMinLength = 6;
using doc::kMaxLength;
// Counted in characters, not bytes. Longer text is cut to this length, not refused.
constexpr std::size_t kMaxAltText = 10000;

// Null until `set_table_measure` is called, and while it is null `table.autofit` refuses its
// contents mode. It is one pointer for the whole process, not one for each session.
TableMeasureFn g_table_measure = nullptr;

CommandError not_in_table() { return CommandError::not_available(std::string(kNotInTable)); }

// A JSON number as a double; none for other types.
std::optional<double> number_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->as_f64();
}

// The result is a view of the text inside `params`, so it must not outlive them.
std::optional<std::string_view> text_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value ? value->as_string() : std::nullopt;
}

// A value of another type counts as missing, not as an error, so the command then uses its default
// or toggles.
std::optional<bool> bool_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value && value->is_bool() ? value->as_bool() : std::nullopt;
}

// Finite numbers only, clamped; others give none.
std::optional<float> clamped_param(const json::Value& params, std::string_view key, float lo, float hi)
{
    const auto number = number_param(params, key);
    // Finiteness is tested after the cast to float, because a double such as 1e300 is finite but
    // too large for a float. A finite number outside the range is pulled to its edge: 250 with a
    // range of 1 to 100 gives 100.
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return std::clamp(static_cast<float>(*number), lo, hi);
}

// Paths into a table continue the table's own path with the row and then the cell, so for a table
// at {4} the first cell of its third row is {4, 2, 0}.
doc::BlockPath child_path(const doc::BlockPath& table, std::size_t row, std::size_t cell)
{
    doc::BlockPath path = table;
    path.push_back(static_cast<std::uint32_t>(row));
    path.push_back(static_cast<std::uint32_t>(cell));
    return path;
}

// Indices outside the table count as a span of 1, so callers can compute `start + span - 1`
// without the unsigned result wrapping below zero.
std::size_t cell_span_at(const doc::Table& table, std::size_t row, std::size_t cell)
{
    if (row >= table.rows.size() || cell >= table.rows[row].cells.size())
        return 1;
    return doc::effective_span(table.rows[row].cells[cell].props);
}

// The common frame of the formatting and size commands: the table at the caret for writing, the
// change, fresh stamps for its paragraphs, the selection as the answer.
template <typename Change>
[[nodiscard]] Result<json::Value> change_table(Session& session, Change&& change)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // The selected cells are read before the table is taken for writing, and `change` receives
    // them as indices, not pointers.
    const auto cells = selected_table_cells(session);
    auto table = doc::table_mut_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    // If the change fails, the command ends here with its error, and the paragraphs get no fresh
    // stamps.
    TRY(change(**table, caret, cells));
    TRY(touch_table_paragraphs(session, caret.table));
    return selection_to_json(session);
}

// --- Structure ---------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> delete_table(Session& session, const TableCaret& caret)
{
    const auto ranges = cell_text_ranges(session, caret.story, {caret.table});
    // Every row is named along with the text ranges, because here the rows themselves are to go
    // and not just their text. Deleting columns or cells passes no rows.
    TableRows whole{caret.table, {}};
    if (const auto* table = doc::table_at(session.document, caret.story, caret.table))
        for (std::size_t row = 0; row < table->rows.size(); ++row)
            whole.rows.push_back(row);
    // An answer from the helper ends the command with the table block still in place. Without one,
    // the block is removed outright below.
    if (auto handled = TRY(delete_tracked_table_text(session, ranges, &whole)))
        return *handled;
    auto removed = doc::remove_block_at(session.document, caret.story, caret.table);
    if (!removed)
        return tl::make_unexpected(command_error_from_doc(removed.error()));
    // After the removal the table's old path names whatever moved up into its place, or nothing at
    // all, so the caret position is clamped to one that exists.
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
    // Several selected cells can share a row. The set keeps each row once and in ascending order,
    // which the backward removal below relies on.
    std::set<std::size_t> rows;
    for (const auto& cell : selected_table_cells(session))
        rows.insert(cell.row);
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    // Removing every row would leave a table without rows, so the whole table is deleted instead.
    if (!table || rows.size() >= table->rows.size())
        return delete_table(session, caret);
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
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // Rows go from last to first so that the indices still to come stay right. With rows 1 and 3
    // selected, removing 1 first would turn row 3 into row 2, and the wrong row would go next.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < target->rows.size())
            doc::remove_row(*target, *it);
    return caret_to_cell(session, caret.table, caret.row, 0);
}

[[nodiscard]] Result<json::Value> table_delete_column(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto cells = selected_table_cells(session);
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // A table with a single grid column has nothing left once that column goes, so the command
    // becomes a table deletion.
    if (table->grid.size() <= 1)
        return delete_table(session, caret);
    const std::size_t grid = table->grid.size();
    std::set<std::size_t> cols;
    for (const auto& ref : cells) {
        // Turns each selected cell into the grid columns it covers: a cell that starts at column 1
        // and spans 2 adds columns 1 and 2. A reference to a row that does not exist is treated as
        // column 0 with a span of 1.
        const std::size_t s = ref.row < table->rows.size() ? doc::cell_grid_column(*table, ref.row, ref.cell) : 0;
        const std::size_t w = ref.row < table->rows.size() ? cell_span_at(*table, ref.row, ref.cell) : 1;
        for (std::size_t c = s; c < std::min(s + w, grid); ++c)
            cols.insert(c);
    }
    // When the selected cells give no column inside the grid, the column where the caret's cell
    // starts is used.
    if (cols.empty())
        cols.insert(doc::cell_grid_column(*table, caret.row, caret.cell));
    if (cols.size() >= grid)
        return delete_table(session, caret);

    // Gathers only cells that lie entirely in deleted columns. A cell that also reaches into a
    // kept column survives, and so must its text: when column 1 is deleted, a cell covering
    // columns 1 and 2 is not gathered.
    std::vector<doc::BlockPath> prefixes;
    for (std::size_t r = 0; r < table->rows.size(); ++r) {
        std::size_t start = 0;
        for (std::size_t c = 0; c < table->rows[r].cells.size(); ++c) {
            const std::size_t span = doc::effective_span(table->rows[r].cells[c].props);
            // The range holds at least one column even for a cell that starts beyond the grid.
            // With an empty range the loop below would test nothing, `all` would stay true, and
            // the text of that cell would be gathered by mistake.
            const std::size_t end = std::max(std::min(start + span, grid), start + 1);
            bool all = true;
            for (std::size_t k = start; k < end; ++k)
                all = all && cols.contains(k);
            if (all)
                prefixes.push_back(child_path(caret.table, r, c));
            start += span;
        }
    }
    if (auto handled = TRY(delete_tracked_table_text(session, cell_text_ranges(session, caret.story, prefixes))))
        return *handled;
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // Columns are deleted from right to left, so the positions still to be deleted do not shift.
    for (auto it = cols.rbegin(); it != cols.rend(); ++it)
        doc::delete_grid_column(*target, *it);
    // Should deleting the columns leave no rows behind, the empty table is removed as well.
    if (target->rows.empty())
        return delete_table(session, caret);
    // The caret moves one cell to the left. The test for 0 matters because the index is unsigned
    // and would wrap around.
    return caret_to_cell(session, caret.table, caret.row, caret.cell == 0 ? 0 : caret.cell - 1);
}

[[nodiscard]] Result<json::Value> table_delete_cells(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    // Works on the caret's cell, and only if its row has another one, so the row is not left
    // without cells. When the conditions fail, only the caret moves, to the start of its row.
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
        // The row below is mended too, because its merges may have continued from cells that have
        // just moved.
        doc::mend_vertical_merges_at(*target, caret.row + 1);
    }
    return caret_to_cell(session, caret.table, caret.row, 0);
}

[[nodiscard]] Result<json::Value> table_merge(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto cells = selected_table_cells(session);
    if (cells.size() < 2)
        return tl::make_unexpected(CommandError::failed("select two or more cells to merge"));
    // The merged area is the bounding box of the selected cells: the smallest and largest row, and
    // the smallest and largest cell index.
    std::size_t top = cells.front().row, bottom = top, lo = cells.front().cell, hi = lo;
    for (const auto& c : cells) {
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        lo = std::min(lo, c.cell);
        hi = std::max(hi, c.cell);
    }
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    // The box is converted to grid columns using its top row, so that rows divided into different
    // cells are matched by position and not by index. If the right-hand cell starts at column 2
    // and spans 2, `last` is 3.
    std::size_t first = 0, last = 0;
    if (top < table->rows.size()) {
        first = doc::cell_grid_column(*table, top, lo);
        last = doc::cell_grid_column(*table, top, hi) + cell_span_at(*table, top, hi) - 1;
    }
    // The cells that join the first cell of a row bring their text but not their empty paragraphs.
    for (std::size_t r = top; r <= bottom && r < table->rows.size(); ++r) {
        auto& row = table->rows[r];
        const auto k = cell_at_grid_column(row, first);
        const auto l = cell_at_grid_column(row, last);
        // A row without a cell at one of the two edges is skipped here and keeps its empty
        // paragraphs.
        if (!k || !l)
            continue;
        for (std::size_t c = *k + 1; c <= *l; ++c)
            std::erase_if(row.cells[c].blocks, [](const doc::SharedBlock& block) {
                const auto* paragraph = block->paragraph();
                return paragraph && paragraph->text().empty();
            });
    }
    doc::merge_cells(*table, top, bottom, first, last);
    return caret_to_cell(session, caret.table, top, lo);
}

[[nodiscard]] Result<json::Value> table_split(Session& session, const json::Value& params)
{
    std::size_t n = 2;
    // A missing, negative or non-finite count leaves the default of 2. The number is capped while
    // still a double, because converting one too large for `size_t` is undefined, and is then
    // clamped to at least 1. So 0 gives 1, and 2.9 gives 2.
    if (const auto number = number_param(params, "columns"); number && std::isfinite(*number) && *number >= 0)
        n = std::clamp<std::size_t>(static_cast<std::size_t>(std::min(*number, 1e6)), 1, doc::kMaxGridColumns);
    const TableCaret caret = TRY(require_table_caret(session));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    doc::split_cell(*table, caret.row, caret.cell, n);
    return caret_to_cell(session, caret.table, caret.row, caret.cell);
}

[[nodiscard]] Result<json::Value> table_split_table(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // Splitting above the first row would leave the upper table with no rows at all.
    if (caret.row == 0)
        return tl::make_unexpected(CommandError::failed("can't split at the first row"));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    doc::Table second;
    second.props = table->props;
    second.grid = table->grid;
    // The `close` value is moved, not copied: the lower table takes it over and the upper one is
    // reset to 0, so it is not counted twice.
    second.controls.close = table->controls.close;
    table->controls.close = 0;
    const std::size_t at = std::min(caret.row, table->rows.size());
    // Rows are moved out from the caret's row to the end, and the emptied entries are then erased
    // from the upper table. Both tables keep the same properties and grid.
    second.rows.assign(std::make_move_iterator(table->rows.begin() + static_cast<std::ptrdiff_t>(at)),
                       std::make_move_iterator(table->rows.end()));
    table->rows.erase(table->rows.begin() + static_cast<std::ptrdiff_t>(at), table->rows.end());
    // A merge running across the split ends above it and starts afresh below it.
    doc::mend_vertical_merges_at(*table, table->rows.size());
    doc::mend_vertical_merges_at(second, 0);
    const std::uint32_t i = caret.table.back();
    // With the table at index 4, the new paragraph goes to 5 and the lower table to 6. The
    // paragraph must go in first, because index 6 is only the right place for the table once 5 is
    // filled. The paragraph keeps the two tables apart and receives the caret.
    const auto paragraph_path = doc::with_last_index(caret.table, i + 1);
    TRY(doc::insert_block_at(session.document, caret.story, paragraph_path, doc::Block(doc::new_paragraph())));
    TRY(doc::insert_block_at(session.document, caret.story, doc::with_last_index(caret.table, i + 2),
                             doc::Block(std::move(second))));
    session.selection = selection_caret(doc::Pos{caret.story, paragraph_path, 0});
    return selection_to_json(session);
}

// The kind is a template argument so that each instance is a plain function with the handler
// signature, which the command list can store directly. The row and column insertion commands
// below do the same with a bool.
template <TablePart::Kind kind>
[[nodiscard]] Result<json::Value> table_select_part(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    return select_table_part(session, caret.table, {kind, caret.row, caret.cell});
}

[[nodiscard]] Result<json::Value> table_select_column(Session& session, const json::Value&)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(not_in_table());
    const bool has_row = caret.row < table->rows.size();
    // The range begins with the columns of the caret's cell and is widened by each selected cell.
    // A caret cell at column 1 and a selected cell that starts at 2 and spans 2 give columns 1 to
    // 3, over the full height of the table.
    std::size_t first = has_row ? doc::cell_grid_column(*table, caret.row, caret.cell) : 0;
    std::size_t last = first + (has_row ? cell_span_at(*table, caret.row, caret.cell) : 1) - 1;
    for (const auto& ref : selected_table_cells(session)) {
        const std::size_t start = doc::cell_grid_column(*table, ref.row, ref.cell);
        first = std::min(first, start);
        last = std::max(last, start + cell_span_at(*table, ref.row, ref.cell) - 1);
    }
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    return select_cell_rect(session, caret.story, caret.table, 0, last_row, first, last);
}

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

// --- Formatting ------------------------------------------------------------------------------

doc::Border line_border(float width, std::optional<doc::Rgb> color)
{
    return doc::Border{doc::BorderStyle::Single, width, color, 0};
}

[[nodiscard]] Result<json::Value> table_style(Session& session, const json::Value& params)
{
    const std::string_view given = TRY(param_str_required(params, "style"));
    // The reference is resolved before the table is opened for writing, so an unknown style name
    // changes nothing.
    const auto id = table_style_by_ref(*session.document.styles, given);
    if (!id)
        return tl::make_unexpected(CommandError::bad_params(fmt::format("no table style `{}`", given)));
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.style = doc::OptStr(*id);
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_look(Session& session, const json::Value& params)
{
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        auto& look = table.props.look;
        // Pairs each parameter name with the flag it sets. A flag whose key is missing or not a
        // bool keeps its present value, so callers can change one option at a time.
        const std::pair<std::string_view, bool doc::TableLook::*> flags[] = {
            {"headerRow", &doc::TableLook::headerRow},     {"totalRow", &doc::TableLook::totalRow},
            {"bandedRows", &doc::TableLook::bandedRows},   {"firstColumn", &doc::TableLook::firstColumn},
            {"lastColumn", &doc::TableLook::lastColumn},   {"bandedColumns", &doc::TableLook::bandedColumns},
        };
        for (const auto& [key, member] : flags)
            if (const auto value = bool_param(params, key))
                look.*member = *value;
        return {};
    });
}

// Runs `edit` on the selected cells that exist in the table; references beyond its rows or cells
// are skipped without an error.
template <typename Edit>
void for_selected_cells(doc::Table& table, const std::vector<CellIndex>& cells, Edit&& edit)
{
    for (const auto& ref : cells)
        if (ref.row < table.rows.size() && ref.cell < table.rows[ref.row].cells.size())
            edit(table.rows[ref.row].cells[ref.cell]);
}

[[nodiscard]] Result<json::Value> table_shading(Session& session, const json::Value& params)
{
    // Stays empty when `color` is missing or null, and an empty color clears the shading of the
    // selected cells.
    std::optional<doc::Rgb> color;
    if (const auto text = text_param(params, "color"))
        color = doc::parse_color(*text);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) { cell.props.shading = color; });
        return {};
    });
}

// The defaults are what a border command without parameters draws: a half-point line on all sides
// with no color of its own.
struct BorderRequest {
    std::string kind = "all";
    float width = 0.5f;
    std::optional<doc::Rgb> color;
};

BorderRequest read_border_request(const json::Value& params)
{
    BorderRequest request;
    if (const auto kind = text_param(params, "kind"))
        request.kind = std::string(*kind);
    if (const auto width = number_param(params, "width"); width && std::isfinite(static_cast<float>(*width)))
        request.width = static_cast<float>(*width);
    // Keeps the line between a quarter point and 6 points: 0 becomes 0.25 and 10 becomes 6.
    request.width = std::clamp(request.width, 0.25f, 6.0f);
    if (const auto color = text_param(params, "color"))
        request.color = doc::parse_color(*color);
    return request;
}

[[nodiscard]] Result<json::Value> table_borders(Session& session, const json::Value& params)
{
    const BorderRequest request = read_border_request(params);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        // Starts from the borders the table already has, which is what lets a command for a single
        // side leave the other sides alone.
        doc::Borders borders = table.props.borders ? *table.props.borders : doc::Borders{};
        const doc::Border line = line_border(request.width, request.color);
        const std::string& kind = request.kind;
        // The four whole-table kinds draw their lines and mark every other side as explicitly none,
        // so that a table style's borders do not show through; a single side leaves the others.
        if (kind == "all" || kind == "outside" || kind == "inside" || kind == "none") {
            // The sides are set to none first and the requested lines are drawn over them. In the
            // opposite order the lines just drawn would be wiped out again.
            MUST(apply_border_edges("none", line, borders));
            if (kind != "none")
                MUST(apply_border_edges(kind, line, borders));
        } else if (kind == "top" || kind == "bottom" || kind == "left" || kind == "right") {
            MUST(apply_border_edges(kind, line, borders));
        }
        table.props.borders = borders;
        // Borders set on single cells are removed throughout the table, selected or not, so that
        // they cannot stand in place of the borders just set on the table.
        for (auto& row : table.rows)
            for (auto& cell : row.cells)
                cell.props.borders.reset();
        return {};
    });
}


[[nodiscard]] Result<json::Value> table_cell_align(Session& session, const json::Value& params)
{
    const std::string_view value = text_param(params, "value").value_or("topLeft");
    const auto aligns = cell_alignments();
    // One name stands for two settings: the entry found gives the vertical alignment of the cell
    // and the horizontal alignment of the paragraphs in it. The lookup comes before any change, so
    // an unknown name leaves the table as it was.
    const auto found =
        std::find_if(aligns.begin(), aligns.end(), [&](const CellAlignment& a) { return a.name == value; });
    if (found == aligns.end())
        return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown alignment `{}`", value)));
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) {
            cell.props.valign = found->valign;
            for (auto& block : cell.blocks) {
                // Blocks that are not paragraphs, such as a table inside the cell, have no
                // paragraph alignment and are left as they are.
                if (!block->is_paragraph())
                    continue;
                auto edit = doc::make_block_mut(block).paragraph()->edit();
                edit.props().align = found->align;
            }
        });
        return {};
    });
}

// Accepts two spellings for each direction. Anything else gives none, which the caller reports as
// a bad parameter.
std::optional<doc::TextDirection> parse_text_direction(std::string_view value)
{
    if (value == "horizontal" || value == "lrTb")
        return doc::TextDirection::Horizontal;
    if (value == "down" || value == "tbRl")
        return doc::TextDirection::Down;
    if (value == "up" || value == "btLr")
        return doc::TextDirection::Up;
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> table_text_direction(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    doc::TextDirection direction = doc::TextDirection::Down;
    if (const auto value = text_param(params, "value")) {
        const auto parsed = parse_text_direction(*value);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown text direction `{}`", *value)));
        direction = *parsed;
    } else {
        const auto* table = doc::table_at(session.document, caret.story, caret.table);
        if (!table)
            return tl::make_unexpected(not_in_table());
        if (caret.row < table->rows.size() && caret.cell < table->rows[caret.row].cells.size()) {
            // Without a value the direction cycles from horizontal to down, to up, and back to
            // horizontal. The step is taken from the caret's cell and the result is given to every
            // selected cell, so cells that differed before end up alike.
            switch (table->rows[caret.row].cells[caret.cell].props.textDirection) {
            case doc::TextDirection::Horizontal:
                direction = doc::TextDirection::Down;
                break;
            case doc::TextDirection::Down:
                direction = doc::TextDirection::Up;
                break;
            case doc::TextDirection::Up:
                direction = doc::TextDirection::Horizontal;
                break;
            }
        }
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) { cell.props.textDirection = direction; });
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_repeat_header(Session& session, const json::Value& params)
{
    const auto value = bool_param(params, "value");
    return change_table(session, [&](doc::Table& table, const TableCaret& caret, const auto&) -> Result<void> {
        if (caret.row < table.rows.size()) {
            auto& header = table.rows[caret.row].props.header;
            // Without a value the flag is flipped. The change applies to the caret's row, not to
            // the other selected rows.
            header = value.value_or(!header);
        }
        return {};
    });
}

// The first `limit` characters of the text.
std::string cut_characters(std::string_view text, std::size_t limit)
{
    // Advances by the decoded length of each character, so a multi-byte one is not cut in half.
    // With a limit of 2, a text that starts with a one-byte and then a two-byte character is cut
    // after 3 bytes.
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < limit; ++count)
        at += base::utf8::decode(text, at).length;
    return std::string(text.substr(0, at));
}

[[nodiscard]] Result<json::Value> table_alt_text(Session& session, const json::Value& params)
{
    const auto title = text_param(params, "title");
    const auto text = text_param(params, "text");
    // At least one of the two texts must be given. The one left out keeps its present value.
    if (!title && !text)
        return tl::make_unexpected(CommandError::bad_params("`text` or `title` (string) is required"));
    // Text made up only of whitespace clears the field. Trimming is just for this test: other text
    // is stored with its leading and trailing spaces.
    auto assign = [](doc::OptStr& field, std::string_view value) {
        if (base::trim_whitespace(value).empty())
            field = doc::OptStr();
        else
            field = doc::OptStr(cut_characters(value, kMaxAltText));
    };
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        if (title)
            assign(table.props.caption, *title);
        if (text)
            assign(table.props.description, *text);
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_rtl(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // Without a value the command reverses the table's current direction. The initial true stands
    // only if the table cannot be read.
    bool value = true;
    if (const auto given = bool_param(params, "value"))
        value = *given;
    else if (const auto* table = doc::table_at(session.document, caret.story, caret.table))
        value = !table->props.bidiVisual;
    auto answer = TRY(change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.bidiVisual = value;
        return {};
    }));
    TRY(set_table_direction(session, value));
    return answer;
}

// --- Sizes and properties ----------------------------------------------------------------------

void spread_grid(doc::Table& table, float total)
{
    // Returning early for an empty grid avoids a division by zero. Otherwise the total is shared
    // equally, so 468 points over 4 columns gives 117 each.
    if (table.grid.empty())
        return;
    const float each = total / static_cast<float>(table.grid.size());
    std::fill(table.grid.begin(), table.grid.end(), each);
}

[[nodiscard]] Result<json::Value> table_autofit(Session& session, const json::Value& params)
{
    // A mode other than "fixed" or "contents" is treated as "window", which is also the default.
    const std::string_view mode = text_param(params, "mode").value_or("window");
    const float available = available_width_at_caret(session);
    if (mode == "fixed")
        return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
            // Fixed mode only sets the flag; the column widths stay as they are.
            table.props.fixed = true;
            return {};
        });
    if (mode == "contents") {
        const TableCaret caret = TRY(require_table_caret(session));
        const auto* table = doc::table_at(session.document, caret.story, caret.table);
        if (!table)
            return tl::make_unexpected(not_in_table());
        // Column contents can only be measured by the callback, so without it the command reports
        // that it is not available, before anything has changed.
        if (!g_table_measure)
            return tl::make_unexpected(
                CommandError::not_available("fitting to contents needs the page layout"));
        // A positive indent takes room away from the columns. A negative or non-finite one counts
        // as 0 and does not widen the room.
        float indent = 0;
        if (table->props.indent && std::isfinite(*table->props.indent))
            indent = std::max(0.0f, *table->props.indent);
        // The target is at least 72 points, however large the indent. With 450 available and an
        // indent of 400, the columns are fitted to 72 and not to 50. The measuring is done before
        // the table is taken for writing.
        const auto widths = fit_column_widths(g_table_measure(session.document, *table),
                                              std::max(72.0f, available - indent));
        return change_table(session, [&](doc::Table& t, const TableCaret&, const auto&) -> Result<void> {
            t.props.fixed = false;
            // Both preferred widths are cleared so that the fitted grid alone decides the table's
            // width.
            t.props.width.reset();
            t.props.widthPct.reset();
            t.grid = widths;
            sync_cell_widths(t);
            return {};
        });
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.fixed = false;
        // Window mode records a width of 100 percent and also spreads the grid evenly over the
        // text width at the caret, so earlier differences between the columns are lost.
        table.props.widthPct = 100.0f;
        spread_grid(table, available);
        sync_cell_widths(table);
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_distribute_columns(Session& session, const json::Value&)
{
    return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        // The sum of the widths is kept and only its division changes: columns of 50, 100 and 150
        // become three of 100.
        float sum = 0;
        for (const float w : table.grid)
            sum += w;
        spread_grid(table, sum);
        sync_cell_widths(table);
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_distribute_rows(Session& session, const json::Value&)
{
    return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        // Every row gets the largest height set on any row, but at least 18 points. Rows without a
        // set height, or with NaN, do not count. Heights of 12 and 30 give 30; if no row has a
        // height, all get 18.
        float h = 0;
        for (const auto& row : table.rows)
            if (row.props.height && !std::isnan(*row.props.height))
                h = std::max(h, *row.props.height);
        h = std::max(h, 18.0f);
        for (auto& row : table.rows)
            row.props.height = h;
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_column_width(Session& session, const json::Value& params)
{
    const float width = std::clamp(TRY(param_f32_required(params, "width")), kMinLength, kMaxLength);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        // Cells are reduced to the grid column they start in, each counted once. For a cell that
        // spans several columns this sets the width of the first one.
        std::set<std::size_t> columns;
        for (const auto& ref : cells)
            if (ref.row < table.rows.size())
                columns.insert(doc::cell_grid_column(table, ref.row, ref.cell));
        bool set = false;
        for (const std::size_t c : columns) {
            if (c < table.grid.size()) {
                table.grid[c] = width;
                set = true;
            }
        }
        // The preferred widths are cleared only if some column was really set, so a command that
        // hits no column leaves the table's sizing untouched.
        if (set) {
            table.props.width.reset();
            table.props.widthPct.reset();
            sync_cell_widths(table);
        }
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_row_height(Session& session, const json::Value& params)
{
    const float height = std::clamp(TRY(param_f32_required(params, "height")), 1.0f, kMaxLength);
    doc::HeightRule rule = doc::HeightRule::AtLeast;
    if (const auto text = text_param(params, "rule")) {
        if (*text == "exact")
            rule = doc::HeightRule::Exact;
        else if (*text != "atLeast")
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown height rule `{}`", *text)));
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        // Remembers the row just handled so that neighboring cells of one row are skipped. Meeting
        // a row again later would only set the same values once more.
        std::optional<std::size_t> previous;
        for (const auto& ref : cells) {
            if (previous == ref.row)
                continue;
            previous = ref.row;
            if (ref.row < table.rows.size()) {
                table.rows[ref.row].props.height = height;
                table.rows[ref.row].props.heightRule = rule;
            }
        }
        return {};
    });
}

// The presence of any of these keys, even with a null value, makes `table.properties` a change;
// without them it is a query. A new setting must be added here too, or a call that gives only that
// setting would be answered as a query.
constexpr std::array<std::string_view, 12> kPropertyKeys = {
    "align", "rtl", "width", "widthPct", "indent", "rowHeight", "rowHeightRule", "allowBreak", "headerRow",
    "columnWidth", "cellWidth", "valign"};

// Answers with the table's properties at the top level and adds "row", "columnWidth" and "cell"
// for the caret's position. Those three keys are present in the answer even when the caret has no
// such row or cell, and are null then.
json::Value table_properties_query(const Session& session, const TableCaret& caret)
{
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    json::Value answer = jsonform::table_props_to_json(table ? table->props : doc::TableProps{});
    if (!answer.is_object())
        answer = json::Value::object();
    const doc::Row* row = table && caret.row < table->rows.size() ? &table->rows[caret.row] : nullptr;
    answer.set("row", row ? jsonform::row_props_to_json(row->props) : json::Value());
    json::Value column_width;
    if (table && row) {
        const std::size_t column = doc::cell_grid_column(*table, caret.row, caret.cell);
        // A column width that is not finite stays null in the answer, because JSON has no way to
        // write such a number.
        if (column < table->grid.size() && std::isfinite(table->grid[column]))
            column_width = json::Value(static_cast<double>(table->grid[column]));
    }
    answer.set("columnWidth", std::move(column_width));
    const doc::Cell* cell = row && caret.cell < row->cells.size() ? &row->cells[caret.cell] : nullptr;
    answer.set("cell", cell ? jsonform::cell_props_to_json(cell->props) : json::Value());
    return answer;
}

// Null clears, a finite number is clamped, anything else is left alone.
struct NullableLength {
    // Tells a null that clears the length (`given` with no value) from a key that is missing or
    // unusable (not `given`).
    bool given = false;
    std::optional<float> value;
};
// With a lower limit of 6, null gives a cleared length, 3 gives 6, and a string gives a result
// that is not `given`, so the setting stays as it is.
NullableLength nullable_length(const json::Value& params, std::string_view key, float lo, float hi)
{
    const auto* member = params.get(key);
    if (!member)
        return {};
    if (member->is_null())
        return {true, std::nullopt};
    if (const auto clamped = clamped_param(params, key, lo, hi))
        return {true, clamped};
    return {};
}

[[nodiscard]] Result<json::Value> table_properties(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const bool setting = std::any_of(kPropertyKeys.begin(), kPropertyKeys.end(),
                                     [&](std::string_view key) { return params.get(key) != nullptr; });
    if (!setting)
        return table_properties_query(session, caret);

    // Alignment and rule names are checked before the table is taken for writing, so one unknown
    // name refuses the whole command with nothing half applied. Numbers are treated more
    // leniently: they are clamped, or ignored if unusable.
    std::optional<doc::ParaAlign> align;
    if (const auto text = text_param(params, "align")) {
        if (*text == "left")
            align = doc::ParaAlign::Left;
        else if (*text == "center")
            align = doc::ParaAlign::Center;
        else if (*text == "right")
            align = doc::ParaAlign::Right;
        else
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown table alignment `{}`", *text)));
    }
    std::optional<doc::HeightRule> row_rule;
    if (const auto text = text_param(params, "rowHeightRule")) {
        if (*text == "atLeast")
            row_rule = doc::HeightRule::AtLeast;
        else if (*text == "exact")
            row_rule = doc::HeightRule::Exact;
        else
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown height rule `{}`", *text)));
    }
    std::optional<doc::ContentVAlign> valign;
    if (const auto text = text_param(params, "valign")) {
        if (*text == "top")
            valign = doc::ContentVAlign::Top;
        else if (*text == "center")
            valign = doc::ContentVAlign::Center;
        else if (*text == "bottom")
            valign = doc::ContentVAlign::Bottom;
        else
            return tl::make_unexpected(
                CommandError::bad_params(fmt::format("unknown vertical alignment `{}`", *text)));
    }
    const NullableLength width = nullable_length(params, "width", kMinLength, kMaxLength);
    const auto width_pct = clamped_param(params, "widthPct", 1, 100);
    const auto indent = clamped_param(params, "indent", -kMaxLength, kMaxLength);
    const NullableLength row_height = nullable_length(params, "rowHeight", 1, kMaxLength);
    const auto column_width = clamped_param(params, "columnWidth", kMinLength, kMaxLength);
    const NullableLength cell_width = nullable_length(params, "cellWidth", kMinLength, kMaxLength);
    const auto rtl = bool_param(params, "rtl");
    const auto allow_break = bool_param(params, "allowBreak");
    const auto header_row = bool_param(params, "headerRow");

    auto answer = TRY(change_table(session, [&](doc::Table& table, const TableCaret& at, const auto&) -> Result<void> {
        auto& props = table.props;
        if (align)
            props.align = align;
        if (rtl)
            props.bidiVisual = *rtl;
        if (indent)
            props.indent = indent;
        // The order of the three width settings matters. A column width clears both preferred
        // widths, `width` then sets its own and clears the percentage, and `widthPct` comes last.
        // A call with 80, 300 and 50 for them therefore ends with a table width of 300 and 50
        // percent; in another order a value just set would be cleared.
        if (column_width) {
            const std::size_t column = doc::cell_grid_column(table, at.row, at.cell);
            if (at.row < table.rows.size() && column < table.grid.size())
                table.grid[column] = *column_width;
            props.width.reset();
            props.widthPct.reset();
            sync_cell_widths(table);
        }
        if (width.given) {
            props.width = width.value;
            props.widthPct.reset();
        }
        if (width_pct)
            props.widthPct = width_pct;
        if (at.row < table.rows.size()) {
            auto& row = table.rows[at.row].props;
            if (row_height.given) {
                row.height = row_height.value;
                // Clearing the height also returns the rule to automatic. A new height without a
                // rule gets the at-least rule, even if the row had another rule before.
                row.heightRule = row_height.value ? row_rule.value_or(doc::HeightRule::AtLeast) : doc::HeightRule::Auto;
            } else if (row_rule && row.height) {
                row.heightRule = *row_rule;
            }
            if (allow_break)
                row.cantSplit = !*allow_break;
            if (header_row)
                row.header = *header_row;
            if (at.cell < table.rows[at.row].cells.size()) {
                auto& cell = table.rows[at.row].cells[at.cell].props;
                if (cell_width.given)
                    cell.width = cell_width.value;
                if (valign)
                    cell.valign = valign;
            }
        }
        return {};
    }));
    if (rtl)
        TRY(set_table_direction(session, *rtl));
    return answer;
}

// --- Sort ------------------------------------------------------------------------------------

struct SortKey {
    // Says which of the other fields holds the key: `number` when true, `text` when false. The
    // unused one keeps its default.
    bool is_number = false;
    double number = 0;
    doc::CollationKey text;
};

// Numbers before texts; numbers by the total order of doubles; texts by their collation keys.
int compare_keys(const SortKey& a, const SortKey& b)
{
    if (a.is_number != b.is_number)
        return a.is_number ? -1 : 1;
    if (a.is_number) {
        // A total order is what the sort needs to be consistent. It also tells the two zeros apart
        // and puts -0 before +0.
        const auto order = std::strong_order(a.number, b.number);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Later parts count only when the earlier ones are equal: primaries first, then secondaries,
    // and the text itself as the last tiebreak.
    const auto order = std::tie(a.text.primaries, a.text.secondaries, a.text.text) <=>
                       std::tie(b.text.primaries, b.text.secondaries, b.text.text);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Builds a language tag from the session's locale: "de" with region "AT" gives "de-AT", and "de"
// without a region stays "de". None if the language is empty.
std::optional<std::string> session_language(const Session& session)
{
    if (session.locale.language.empty())
        return std::nullopt;
    if (session.locale.region.empty())
        return session.locale.language;
    return session.locale.language + "-" + session.locale.region;
}

// The language that the Normal style resolves to, or none if it sets no language. Callers then
// fall back to the session's.
std::optional<std::string> document_language(const Session& session)
{
    const auto resolved = doc::resolve_char_style(*session.document.styles, "Normal", nullptr, doc::CharProps{});
    if (resolved.lang)
        return std::string(*resolved.lang);
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> table_sort(Session& session, const json::Value& params)
{
    // The column is an index into the cells of each row, not a grid position, and defaults to the
    // first. A row that has no such cell is sorted as if its text were empty.
    std::size_t column = 0;
    if (const auto number = number_param(params, "column"); number && std::isfinite(*number) && *number >= 0)
        column = static_cast<std::size_t>(std::min(*number, 1e9));
    const bool descending = bool_param(params, "descending").value_or(false);
    const auto header_param = bool_param(params, "header");
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // Without the parameter, the first row is kept out of the sort if it is marked as a header
    // row. An explicit value overrides that mark either way.
    const bool header = header_param.value_or(!table->rows.empty() && table->rows.front().props.header);
    const std::size_t skip = header && !table->rows.empty() ? 1 : 0;
    const auto& styles = *session.document.styles;

    // Looks for the sort language in three places: the first body cell of the column that has one,
    // then the document, then the session. The search stops at the first language found.
    std::optional<std::string> table_language;
    for (std::size_t r = skip; r < table->rows.size() && !table_language; ++r)
        if (column < table->rows[r].cells.size())
            table_language = cell_language(table->rows[r].cells[column], styles);
    if (!table_language)
        table_language = document_language(session);
    if (!table_language)
        table_language = session_language(session);

    // `keys[i]` belongs to table row `skip + i`. The indices below are relative to the body, so
    // `skip` must be added whenever the table itself is accessed.
    std::vector<SortKey> keys;
    for (std::size_t r = skip; r < table->rows.size(); ++r) {
        const auto& cells = table->rows[r].cells;
        std::string text;
        std::optional<std::string> language = table_language;
        if (column < cells.size()) {
            text = cell_text(cells[column]);
            // A cell with its own language is read by the rules of that language, both as a number
            // and as text.
            if (auto own = cell_language(cells[column], styles))
                language = std::move(own);
        }
        const std::string_view trimmed = base::trim_whitespace(text);
        const std::optional<std::string_view> lang =
            language ? std::optional<std::string_view>(*language) : std::nullopt;
        SortKey key;
        if (const auto number = parse_cell_number(trimmed, lang); number && std::isfinite(*number)) {
            key.is_number = true;
            key.number = *number;
        } else {
            key.text = doc::collation_key(trimmed, lang);
        }
        keys.push_back(std::move(key));
    }

    // Rows joined by a vertical merge move as one group, ordered by the key of its first row, so that
    // no merge is cut apart or left to continue under a row it never started in.
    std::vector<bool> joins_above(keys.size(), false);
    std::vector<std::size_t> group_starts;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The first body row starts a group even if it continues a merge from the header, because
        // the header does not move. With five body rows where row 2 continues a merge from row 1,
        // the groups start at 0, 1, 3 and 4, and rows 1 and 2 travel together.
        joins_above[i] = i > 0 && doc::row_continues_merge(*table, skip + i);
        if (!joins_above[i])
            group_starts.push_back(i);
    }
    // The sort is stable, so groups with equal keys keep their order. Descending flips the
    // comparison instead of reversing the result, which keeps that true in both directions. It
    // also puts texts ahead of numbers.
    std::stable_sort(group_starts.begin(), group_starts.end(), [&](std::size_t a, std::size_t b) {
        const int c = compare_keys(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });

    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    std::vector<doc::Row> sorted;
    sorted.reserve(keys.size());
    // Takes each group's first row and then the rows joined to it, up to the next start. Each body
    // row belongs to exactly one group, so `sorted` ends with as many rows as were taken out and
    // fills the body exactly.
    for (const std::size_t first : group_starts) {
        std::size_t i = first;
        do {
            sorted.push_back(std::move(target->rows[skip + i]));
            ++i;
        } while (i < keys.size() && joins_above[i]);
    }
    std::move(sorted.begin(), sorted.end(), target->rows.begin() + static_cast<std::ptrdiff_t>(skip));
    // A merge the header row starts cannot follow its rows into the sorted body.
    doc::mend_all_vertical_merges(*target);
    TRY(touch_table_paragraphs(session, caret.table));
    return selection_to_json(session);
}

// --- Inserting tables --------------------------------------------------------------------------

// Splits the paragraph at a position inside it and puts the table between the halves; at offset 0
// the table goes before the paragraph. Returns the table's path.
[[nodiscard]] Result<doc::BlockPath> place_table(Session& session, const doc::Pos& at, doc::Table table, bool split_at_start)
{
    doc::BlockPath path = at.path;
    // `split_at_start` forces a split even at offset 0, which leaves an empty paragraph ahead of
    // the table. Quick tables ask for this, while `insert_table` does not.
    if (at.off > 0 || split_at_start) {
        const doc::Pos second = TRY(doc::split_paragraph_at(session.document, at));
        // The table goes in at the path of the second half and pushes that half down. Splitting
        // paragraph 3 puts the second half at 4; the table then takes 4 and the half moves to 5.
        path = second.path;
    }
    TRY(doc::insert_block_at(session.document, at.story, path, doc::Block(std::move(table))));
    auto first = path;
    // The three zeros are the first row, its first cell and the first block in it, so the caret
    // lands at the start of the new table.
    first.insert(first.end(), {0, 0, 0});
    session.selection = selection_caret(doc::Pos{at.story, first, 0});
    return path;
}

// Content for a ready-made table. The views point at string literals, so the struct can be
// returned and copied without owning any text.
struct QuickTable {
    std::vector<std::vector<std::string_view>> rows;
    std::string_view style;
};

// A kind other than "matrix" and "calendar" gives the two-column item list. Rows may be shorter
// than the widest one, as the calendar's last row is; the cells beyond their end stay as the new
// table made them.
QuickTable quick_table(std::string_view kind)
{
    if (kind == "matrix")
        return {{{"", "Column A", "Column B", "Column C"},
                 {"Row 1", "1", "2", "3"},
                 {"Row 2", "4", "5", "6"},
                 {"Row 3", "7", "8", "9"}},
                "GridTable4AccentBlue"};
    if (kind == "calendar")
        return {{{"M", "T", "W", "T", "F", "S", "S"},
                 {"", "", "1", "2", "3", "4", "5"},
                 {"6", "7", "8", "9", "10", "11", "12"},
                 {"13", "14", "15", "16", "17", "18", "19"},
                 {"20", "21", "22", "23", "24", "25", "26"},
                 {"27", "28", "29", "30", "31", "", ""},
                 {""}},
                "GridTable1Light"};
    return {{{"Item", "Needed"},
             {"Books", "1"},
             {"Magazines", "3"},
             {"Notebooks", "1"},
             {"Paper pads", "1"},
             {"Pens", "3"},
             {"Pencils", "2"}},
            "GridTable4AccentBlue"};
}

// Replaces whatever the cell held with a single paragraph. Empty text still adds a paragraph, so
// the cell is not left without a block.
void fill_cell(doc::Cell& cell, std::string_view text)
{
    cell.blocks.clear();
    cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, doc::CharProps{}))));
}

[[nodiscard]] Result<json::Value> table_quick(Session& session, const json::Value& params)
{
    const QuickTable content = quick_table(text_param(params, "kind").value_or("tabular"));
    // The widest row sets the number of columns, so no content falls outside the table.
    std::size_t columns = 0;
    for (const auto& row : content.rows)
        columns = std::max(columns, row.size());
    doc::Table table = doc::new_table(content.rows.size(), columns, available_width_at_caret(session));
    table.props.style = doc::OptStr(std::string(content.style));
    for (std::size_t r = 0; r < content.rows.size(); ++r)
        for (std::size_t c = 0; c < content.rows[r].size() && c < table.rows[r].cells.size(); ++c)
            fill_cell(table.rows[r].cells[c], content.rows[r][c]);
    table.rows.front().props.header = true;
    const doc::Pos at = TRY(insertion_point(session));
    TRY(place_table(session, at, std::move(table), true));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> insert_table(Session& session, const json::Value& params)
{
    auto count = [&](std::string_view key, std::size_t most) -> std::size_t {
        const auto number = number_param(params, key);
        // A missing, negative or non-finite count gives 2. Other numbers are clamped, so 0 rows
        // become 1 and 5000 become 1000. The cap at 1e9 comes before the conversion because a
        // double too large for the integer type must not be converted.
        if (!number || !std::isfinite(*number) || *number < 0)
            return 2;
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::min(*number, 1e9)), 1, most);
    };
    const std::size_t rows = count("rows", 1000);
    const std::size_t cols = count("cols", doc::kMaxGridColumns);
    const auto sections = doc::section_list(session.document);
    const float width = sections.empty() ? doc::kMinTextExtent : doc::section_text_width(sections.front().props);
    doc::Table table = doc::new_table(rows, cols, width);
    if (const auto style = text_param(params, "style")) {
        // The style is looked up before anything is inserted, so an unknown name leaves the
        // document unchanged. The id that was found is stored, not the name that was given.
        const auto* found = doc::style_by_id(*session.document.styles, *style);
        if (!found)
            return tl::make_unexpected(CommandError::bad_params(fmt::format("no table style `{}`", *style)));
        table.props.style = doc::OptStr(found->id);
    }
    const auto& focus = session.selection.focus;
    // A table inserted in a right-to-left paragraph runs right to left as well.
    if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path))
        table.props.bidiVisual = paragraph_is_rtl(session.document, *paragraph);
    const doc::Pos at = TRY(insertion_point(session));
    const doc::BlockPath path = TRY(place_table(session, at, std::move(table), false));
    // The answer is the path of the new table as an array of indices, which tells the caller where
    // it ended up after a possible paragraph split.
    json::Value array = json::Value::array();
    for (const std::uint32_t index : path)
        array.push(json::Value(static_cast<std::uint64_t>(index)));
    return json::Value::object({{"table", std::move(array)}});
}

// --- Conversion and formula --------------------------------------------------------------------

[[nodiscard]] Result<json::Value> table_to_text(Session& session, const json::Value& params)
{
    const std::string_view kind = text_param(params, "separator").value_or("tab");
    // The paragraph separator is a newline, which the loop below turns into paragraph breaks. An
    // unknown name falls back to the tab.
    const char separator = kind == "paragraph" ? '\n' : (kind == "comma" ? ',' : '\t');
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* found = doc::table_at(session.document, caret.story, caret.table);
    if (!found)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // Works on a copy, because the table is removed from the document before its text is written
    // and `found` would no longer point to it.
    const doc::Table table = *found;
    auto removed = doc::remove_block_at(session.document, caret.story, caret.table);
    if (!removed)
        return tl::make_unexpected(command_error_from_doc(removed.error()));
    std::uint32_t index = caret.table.back();
    for (const auto& row : table.rows) {
        std::string text;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                text += separator;
            text += cell_text(row.cells[c]);
        }
        // Every newline in the row's text starts a new paragraph, whether it came from the
        // separator or from a cell's own text. A row with cells "a" and "b" becomes one paragraph
        // "a,b" with commas, and two paragraphs with the paragraph separator. An empty row still
        // gives one empty paragraph.
        std::size_t from = 0;
        while (true) {
            const std::size_t cut = text.find('\n', from);
            const std::string_view piece = std::string_view(text).substr(from, cut == std::string::npos ? std::string::npos : cut - from);
            TRY(doc::insert_block_at(session.document, caret.story, doc::with_last_index(caret.table, index++),
                                     doc::Block(doc::paragraph_from_text(piece, doc::CharProps{}))));
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
    }
    session.selection = selection_caret(doc::Pos{caret.story, caret.table, 0});
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> text_to_table(Session& session, const json::Value& params)
{
    const char separator = text_param(params, "separator") == std::optional<std::string_view>("comma") ? ',' : '\t';
    const auto [start, end] = selection_range(session.selection);
    // Both ends of the selection must lie in the same container: same story, same depth, and paths
    // that differ at most in their last index. That makes the plain count over the last index
    // below valid.
    if (!(start.story == end.story) || start.path.size() != end.path.size() || start.path.empty() ||
        !std::equal(start.path.begin(), start.path.end() - 1, end.path.begin()))
        return tl::make_unexpected(CommandError::failed("select paragraphs to convert"));
    std::vector<std::string> texts;
    std::size_t columns = 1;
    for (std::uint32_t i = start.path.back(); i <= end.path.back(); ++i) {
        const auto* block = doc::block_at(session.document, start.story, doc::with_last_index(start.path, i));
        if (!block || !block->is_paragraph())
            return tl::make_unexpected(CommandError::failed("select only paragraphs to convert"));
        texts.push_back(doc::visible_text(*block->paragraph()));
        // The widest paragraph decides the number of columns, which is its separators plus one:
        // "a,b,,c" has three commas and gives 4 columns, the third of them empty.
        columns = std::max<std::size_t>(columns, std::count(texts.back().begin(), texts.back().end(), separator) + 1);
    }
    // Both limits are checked before the table is built and before a paragraph is removed, so a
    // refused conversion leaves the text in place.
    if (columns > doc::kMaxGridColumns)
        return tl::make_unexpected(CommandError::failed("a table can have at most 63 columns"));
    // More paragraphs than a table has rows would leave text with no row to go to.
    if (texts.size() > doc::kMaxTableRows)
        return tl::make_unexpected(CommandError::failed(
            fmt::format("a table can have at most {} rows", doc::kMaxTableRows)));
    doc::Table table = doc::new_table(texts.size(), columns, available_width_at_caret(session));
    for (std::size_t r = 0; r < texts.size(); ++r) {
        std::size_t from = 0;
        // No bounds check is needed on `c`: the table was made with as many columns as the
        // paragraph with the most pieces. Shorter paragraphs leave their remaining cells as
        // created.
        for (std::size_t c = 0;; ++c) {
            const std::size_t cut = texts[r].find(separator, from);
            const std::string_view piece = std::string_view(texts[r]).substr(
                from, cut == std::string::npos ? std::string::npos : cut - from);
            fill_cell(table.rows[r].cells[c], base::trim_whitespace(piece));
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
    }
    // Removes the paragraphs from last to first so that the indices still to come stay valid. The
    // decrement inside the condition lets the loop reach index 0 without the unsigned counter
    // wrapping. The table then takes the place of the first paragraph.
    for (std::uint32_t i = end.path.back() + 1; i-- > start.path.back();) {
        auto removed = doc::remove_block_at(session.document, start.story, doc::with_last_index(start.path, i));
        if (!removed)
            return tl::make_unexpected(command_error_from_doc(removed.error()));
    }
    TRY(doc::insert_block_at(session.document, start.story, start.path, doc::Block(std::move(table))));
    auto first = start.path;
    first.insert(first.end(), {0, 0, 0});
    session.selection = selection_caret(doc::Pos{start.story, first, 0});
    return selection_to_json(session);
}

// Function names that may be given without parentheses; `table_formula` then adds the direction
// itself.
constexpr std::array<std::string_view, 6> kBareFunctions = {"SUM", "MAX", "MIN", "COUNT", "AVERAGE", "PRODUCT"};

std::string upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = base::ascii_upper(c);
    return out;
}

[[nodiscard]] Result<json::Value> table_formula(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const std::string_view formula = text_param(params, "formula").value_or("=SUM(ABOVE)");
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // The language is needed to read numbers in cells. The document's own comes before that of the
    // session.
    auto language = document_language(session);
    if (!language)
        language = session_language(session);
    const std::optional<std::string_view> lang = language ? std::optional<std::string_view>(*language) : std::nullopt;

    std::string_view t = base::trim_whitespace(formula);
    if (t.starts_with("="))
        t.remove_prefix(1);
    std::string instruction;
    bool has_switch = false;
    // Only the part before the format switch is put in upper case; the switch and what follows
    // stay as written. So "sum(left) \# 0.00" becomes "=SUM(LEFT) \# 0.00".
    if (const std::size_t at = t.find("\\#"); at != std::string_view::npos) {
        has_switch = true;
        instruction = "=" + upper_ascii(base::trim_whitespace(t.substr(0, at))) + " " + std::string(t.substr(at));
    } else {
        instruction = "=" + upper_ascii(base::trim_whitespace(t));
    }
    const std::string_view bare = std::string_view(instruction).substr(1);
    if (!has_switch && bare.find('(') == std::string_view::npos &&
        std::find(kBareFunctions.begin(), kBareFunctions.end(), bare) != kBareFunctions.end()) {
        // A bare function name sums up the cells above if some earlier row has a number in the
        // same grid column, and the cells to the left otherwise. "=max" in the third row, with a
        // number in the first, becomes "=MAX(ABOVE)"; in the first row it is always "=MAX(LEFT)".
        std::string_view direction = "LEFT";
        if (caret.row > 0 && caret.row < table->rows.size()) {
            const std::size_t column = doc::cell_grid_column(*table, caret.row, caret.cell);
            for (std::size_t r = caret.row; r-- > 0;) {
                // Cells are matched by grid column, because with spans the same index can stand in
                // a different column in another row. Rows with no cell there are passed over.
                const auto index = cell_at_grid_column(table->rows[r], column);
                if (index && cell_text_number(cell_text(table->rows[r].cells[*index]), lang)) {
                    direction = "ABOVE";
                    break;
                }
            }
        }
        instruction = fmt::format("={}({})", bare, direction);
    }
    // The formula is evaluated before the field is inserted, so one that fails adds nothing to the
    // document. The field then stores both the completed instruction and its result.
    const std::string result = TRY(
        table_formula_eval(*table, *session.document.styles, lang, caret.row, caret.cell, instruction));
    doc::InlineObject::Field field;
    field.instr = instruction;
    field.result = result;
    const doc::Pos after = TRY(doc::insert_object_at(session.document, session.selection.focus,
                                                     doc::InlineObject(std::move(field)), typing_char_props(session)));
    session.selection = selection_caret(after);
    return json::Value::object({{"formula", instruction}, {"result", result}});
}

// --- Tools -------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> table_cell_margins(Session& session, const json::Value& params)
{
    // This command is listed as available everywhere, so it has to answer for a caret outside a
    // table itself.
    const auto caret = table_caret(session);
    if (!caret)
        return tl::make_unexpected(CommandError::not_available("not in a table"));
    const auto* table = doc::table_at(session.document, caret->story, caret->table);
    if (!table)
        return tl::make_unexpected(CommandError::not_available("no table at the selected cell"));
    // The four values stand in the order of `kKeys`: top, left, bottom, right. A table without
    // margins of its own starts from 0 above and below and 5.4 points at the sides, and keys that
    // are not given keep these values.
    std::array<float, 4> margins = table->props.cellMargins.value_or(std::array<float, 4>{0, 5.4f, 0, 5.4f});
    constexpr std::array<std::string_view, 4> kKeys = {"top", "left", "bottom", "right"};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const auto* value = params.get(kKeys[i]);
        if (!value)
            continue;
        const auto number = value->is_number() ? value->as_f64() : std::nullopt;
        // The range test is written as a negated "inside" so that NaN is refused too, since it
        // fails both comparisons. A null counts as given and is refused as well. Margins are
        // written only after all four keys have passed.
        if (!number || !(*number >= 0 && *number <= 144))
            return tl::make_unexpected(
                CommandError::bad_params(fmt::format("`{}` must be a number from 0 to 144 points", kKeys[i])));
        // A negative zero passes the range test, and this stores it as plain zero.
        margins[i] = *number == 0 ? 0.0f : static_cast<float>(*number);
    }
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret->story, caret->table));
    target->props.cellMargins = margins;
    TRY(touch_table_paragraphs(session, caret->table));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> table_border_painter(Session& session, const json::Value& params)
{
    const std::string_view kind = text_param(params, "kind").value_or("all");
    double width = 0.5;
    // Only unusable numbers are replaced here. The limits on the line width are applied by
    // `table.borders`, which gets the value unchanged.
    if (const auto number = number_param(params, "width"); number && std::isfinite(static_cast<float>(*number)))
        width = static_cast<float>(*number);
    json::Value color;
    if (const auto text = text_param(params, "color"))
        color = json::Value(*text);
    // The inner command joins this command's undo step, so one undo takes the painting back.
    session.join_next = true;
    return execute(session, "table.borders",
                   json::Value::object({{"kind", kind}, {"width", width}, {"color", std::move(color)}}));
}

// --- The lists ---------------------------------------------------------------------------------

constexpr CommandTraits kTableTraits{};
constexpr CommandTraits kSelectTraits{.macro = MacroRule::Always};

// Describes an editing command that needs the caret in a table. `params` is the text that
// documents the parameters, and "{}" stands for none.
constexpr CommandSpec table_spec(std::string_view id, std::string_view label, std::string_view group, HandlerFn handler,
                                 std::string_view params = "{}")
{
    return CommandSpec{id, label, group, "", params, need_table_at_caret, handler, true, kTableTraits};
}

// Like `table_spec`, but with the flag after the handler false, the selection traits, and one
// fixed group, as these commands change the selection and not the table.
constexpr CommandSpec select_spec(std::string_view id, std::string_view label, HandlerFn handler)
{
    return CommandSpec{id, label, "Table Layout › Table › Select", "", "{}", need_table_at_caret, handler, false,
                       kSelectTraits};
}

constexpr std::string_view kRows = "Table Layout › Rows & Columns";
constexpr std::string_view kDelete = "Table Layout › Rows & Columns › Delete";
constexpr std::string_view kMerge = "Table Layout › Merge";
constexpr std::string_view kStyles = "Table Design › Table Styles";
constexpr std::string_view kAlignment = "Table Layout › Alignment";
constexpr std::string_view kCellSize = "Table Layout › Cell Size";
constexpr std::string_view kData = "Table Layout › Data";

// Commands that must also work outside a table are written out as full `CommandSpec` entries,
// because `table_spec` always ties a command to a table at the caret.
constexpr std::array kTableCommands = {
    table_spec("table.insertRowAbove", "Insert Above", kRows, table_insert_rows_command<false>),
    table_spec("table.insertRowBelow", "Insert Below", kRows, table_insert_rows_command<true>),
    table_spec("table.insertColumnLeft", "Insert Left", kRows, table_insert_column_command<false>),
    table_spec("table.insertColumnRight", "Insert Right", kRows, table_insert_column_command<true>),
    table_spec("table.deleteRow", "Delete Rows", kDelete, table_delete_row),
    table_spec("table.deleteColumn", "Delete Columns", kDelete, table_delete_column),
    table_spec("table.deleteTable", "Delete Table", kDelete, table_delete_table),
    table_spec("table.deleteCells", "Delete Cells", kDelete, table_delete_cells),
    table_spec("table.merge", "Merge Cells", kMerge, table_merge),
    table_spec("table.split", "Split Cells", kMerge, table_split, R"d({"columns"?: n})d"),
    table_spec("table.splitTable", "Split Table", kMerge, table_split_table),
    table_spec("table.style", "Table Styles", kStyles, table_style, R"d({"style": string})d"),
    table_spec("table.look", "Table Style Options", "Table Design › Table Style Options", table_look,
               R"d({"headerRow"?: bool, "totalRow"?: bool, "bandedRows"?: bool, "firstColumn"?: bool, "lastColumn"?: bool, "bandedColumns"?: bool})d"),
    table_spec("table.shading", "Shading", kStyles, table_shading, R"d({"color": "RRGGBB" | null})d"),
    table_spec("table.borders", "Borders", "Table Design › Borders", table_borders,
               R"d({"kind": "all|outside|inside|none|top|bottom|left|right", "width"?: pt, "color"?: "RRGGBB"})d"),
    table_spec("table.cellAlign", "Alignment", kAlignment, table_cell_align,
               R"d({"value": "topLeft|topCenter|…|bottomRight"})d"),
    table_spec("table.textDirection", "Text Direction", kAlignment, table_text_direction,
               R"d({"value"?: "horizontal|down|up"} (default: the next direction after the caret cell's))d"),
    table_spec("table.autofit", "AutoFit", kCellSize, table_autofit, R"d({"mode": "contents|window|fixed"})d"),
    table_spec("table.distributeColumns", "Distribute Columns", kCellSize, table_distribute_columns),
    table_spec("table.distributeRows", "Distribute Rows", kCellSize, table_distribute_rows),
    table_spec("table.columnWidth", "Table Column Width", kCellSize, table_column_width,
               R"d({"width": pt} (every column the selection covers, the caret cell's without one; the table's preferred width is cleared so the columns get exactly this))d"),
    table_spec("table.rowHeight", "Table Row Height", kCellSize, table_row_height,
               R"d({"height": pt, "rule"?: "atLeast|exact"} (every row the selection covers, the caret's without one))d"),
    table_spec("table.repeatHeader", "Repeat Header Rows", kData, table_repeat_header),
    table_spec("table.altText", "Alt Text", "Table Layout › Table › Properties", table_alt_text,
               R"d({"text"?: string, "title"?: string} (empty clears))d"),
    table_spec("table.sort", "Sort", kData, table_sort,
               R"d({"column"?: n, "descending"?: bool, "header"?: bool})d"),
    table_spec("table.toText", "Convert to Text", kData, table_to_text, R"d({"separator"?: "tab|comma|paragraph"})d"),
    table_spec("table.formula", "Formula", kData, table_formula, R"d({"formula"?: "=SUM(ABOVE)"})d"),
    select_spec("table.selectTable", "Select Table", table_select_part<TablePart::Kind::Whole>),
    select_spec("table.selectRow", "Select Row", table_select_part<TablePart::Kind::Row>),
    select_spec("table.selectColumn", "Select Column", table_select_column),
    select_spec("table.selectCell", "Select Cell", table_select_part<TablePart::Kind::Cell>),
    table_spec("table.rtl", "Right-to-Left Table", "Table Layout › Table", table_rtl,
               R"d({"value"?: bool} (true: the first column stands at the right; without a value it toggles))d"),
    table_spec("table.properties", "Properties", "Table Layout › Table", table_properties,
               R"d({"align"?: "left|center|right", "rtl"?: bool, "width"?: pt|null, "widthPct"?: percent, "indent"?: pt, "rowHeight"?: pt|null, "rowHeightRule"?: "atLeast|exact", "allowBreak"?: bool, "headerRow"?: bool, "columnWidth"?: pt, "cellWidth"?: pt|null, "valign"?: "top|center|bottom"} (row, column and cell settings apply to the caret's; without settings it returns the current ones))d"),
    CommandSpec{"table.fromText", "Convert Text to Table", "Insert › Tables", "", R"d({"separator"?: "tab|comma"})d",
                always_available, text_to_table, true, kTableTraits},
    CommandSpec{"table.quick", "Quick Tables", "Insert › Tables", "", R"d({"kind"?: "calendar|tabular|matrix"})d",
                always_available, table_quick, true, kTableTraits},
    CommandSpec{"table.newStyle", "New Table Style", kStyles, "", kNewTableStyleParams, always_available,
                new_table_style_command, true, kTableTraits},
    CommandSpec{"table.modifyStyle", "Modify Table Style", kStyles, "", kModifyTableStyleParams, always_available,
                modify_table_style_command, true, kTableTraits},
    CommandSpec{"table.deleteStyle", "Delete Table Style", kStyles, "",
                R"d({"style"?: string (default: the current table's)})d", always_available, delete_table_style_command,
                true, kTableTraits},
};

constexpr std::array kInsertTableCommands = {
    CommandSpec{"insert.table", "Table", "Insert › Tables", "", R"d({"rows": n, "cols": n, "style"?: string})d",
                always_available, insert_table, true, kTableTraits},
};

constexpr std::array kTableToolsCommands = {
    CommandSpec{"table.cellMargins", "Cell Margins", kAlignment, "",
                R"d({"top"?, "left"?, "bottom"?, "right"? (pt, 0–144)} (omitted margins retain their current values; invalid values are refused))d",
                always_available, table_cell_margins, true, kTableTraits},
    CommandSpec{"table.borderPainter", "Border Painter", "Table Design › Borders", "", "{}", always_available,
                table_border_painter, true, kTableTraits},
};

}

Result<json::Value> insert_table_rows(Session& session, bool below)
{
    const TableCaret caret = TRY(require_table_caret(session));
    std::set<std::size_t> rows;
    for (const auto& cell : selected_table_cells(session))
        rows.insert(cell.row);
    // Adds as many rows as the selection covers, and at least one. They are placed next to the
    // caret's row, not at the edge of the selection.
    const std::size_t n = std::max<std::size_t>(rows.size(), 1);
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    const std::size_t at = below ? caret.row + 1 : caret.row;
    const std::size_t before = table->rows.size();
    for (std::size_t i = 0; i < n; ++i)
        doc::insert_row(*table, at, caret.row >= at ? caret.row + i : caret.row);
    if (session.document.settings->trackChanges && table->rows.size() > before) {
        // Rejecting the insertion takes the new rows away again.
        const std::uint32_t revision = intern_revision(session, doc::RevisionKind::Insert);
        table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
        // Marks the rows that were really added, counted by how much the table grew and not by
        // `n`. Their first index is limited to the old row count, in case the position lay beyond
        // the end.
        for (std::size_t i = 0; i < table->rows.size() - before; ++i)
            table->rows[std::min(at, before) + i].props.ins = revision;
    }
    return caret_to_cell(session, caret.table, at, caret.cell);
}

Result<json::Value> insert_table_column(Session& session, bool right)
{
    const TableCaret caret = TRY(require_table_caret(session));
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    const bool has_row = caret.row < table->rows.size();
    const std::size_t s = has_row ? doc::cell_grid_column(*table, caret.row, caret.cell) : 0;
    const std::size_t w = has_row ? cell_span_at(*table, caret.row, caret.cell) : 1;
    // On the right the new column goes after the whole span of the caret's cell: a cell at column
    // 1 that spans 2 puts it at 3. On the left it goes at the column where the cell starts.
    const std::size_t at = right ? s + w : s;
    const std::size_t before = table->grid.size();
    doc::insert_grid_column(*table, at);
    if (table->grid.size() > before) {
        const float added = table->grid[std::min(at, before)];
        float total = 0;
        for (const float width : table->grid)
            total += width;
        if (total - added > 0) {
            // All columns shrink in proportion so that the table keeps its former width. With two
            // columns of 100 and a new one of 100, the total is 300 and the scale 200/300, which
            // makes three columns of about 66.7. The check above skips this when the old columns
            // had no width to keep.
            const float scale = (total - added) / total;
            for (float& width : table->grid)
                width *= scale;
        }
    }
    // On the right, the new cell follows the caret's cell. On the left, it takes over the caret's
    // old index, so in both cases the caret aims at the new column.
    return caret_to_cell(session, caret.table, caret.row, right ? caret.cell + 1 : caret.cell);
}

float available_width_at_caret(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    if (sections.empty())
        return doc::kMinTextExtent;
    const auto& focus = session.selection.focus;
    // Starts with the last section and keeps it when the focus is outside the body. In the body,
    // the section is found from the top-level block that holds the focus, so a caret inside a
    // table counts by that table's place.
    std::size_t index = sections.size() - 1;
    if (focus.story == doc::StoryRef::body() && !focus.path.empty())
        index = std::min(doc::section_index_of_block(session.document, focus.path.front()), sections.size() - 1);
    return doc::section_text_width(sections[index].props);
}

// Replaces the callback for the whole process. Passing null turns fitting to contents off again.
void set_table_measure(TableMeasureFn measure) { g_table_measure = measure; }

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
        // If every column fits at its maximum, each gets that and the table may end narrower than
        // the target. If even the minimums do not fit, each gets its minimum and the table is
        // wider.
        if (max_sum <= target)
            out.push_back(c.max);
        else if (min_sum >= target || max_sum - min_sum <= 0)
            out.push_back(c.min);
        else
            out.push_back(c.min + (target - min_sum) * (c.max - c.min) / (max_sum - min_sum));
    }
    return out;
}

// The three spans refer to constant arrays that live as long as the program, so callers may keep
// them.
std::span<const CommandSpec> table_commands() { return kTableCommands; }
std::span<const CommandSpec> insert_table_commands() { return kInsertTableCommands; }
std::span<const CommandSpec> table_tools_commands() { return kTableToolsCommands; }

}
