/*
 * Turns the session's selection into table positions and sets new selections inside tables. A
 * paragraph in a cell has the table's path followed by row, cell and block indices, and much of
 * the code cuts or extends paths on that basis. Two column counts are in play: a cell's index in
 * its row, and its grid column, which differ as soon as an earlier cell spans several columns.
 * select_cell_rect works in grid columns and stores both the text selection and the cell
 * selection; selected_table_cells and select_all_in_table later read that state back. The
 * remaining helpers measure spans, collect cell text and mark it as tracked deletions.
 */
#include "engine/cmd/table/table_access.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"

#include <algorithm>
#include <set>

namespace calvera::engine {

namespace {

// A path counts as its own prefix. The size test must come first, since std::equal reads as many
// elements of path as prefix has.
bool starts_with(const doc::BlockPath& path, const doc::BlockPath& prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// A path that leads to no paragraph has length 0, so a position built from it falls at offset 0.
std::size_t paragraph_length(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path)
{
    const auto* paragraph = doc::paragraph_at(document, story, path);
    return paragraph ? paragraph->text().size() : 0;
}

doc::Pos pos_in(doc::StoryRef story, doc::BlockPath path, std::uint64_t off)
{
    return doc::Pos{story, std::move(path), off};
}

// The span a cell reference covers, for the routines that allow missing rows and cells.
std::size_t ref_span(const doc::Table& table, const CellIndex& ref)
{
    // A missing row or cell counts as one column wide, so callers can pass references that a
    // ragged table doesn't have.
    if (ref.row >= table.rows.size() || ref.cell >= table.rows[ref.row].cells.size())
        return 1;
    return doc::effective_span(table.rows[ref.row].cells[ref.cell].props);
}

}

// Looks at the focus alone; the anchor may lie in another cell or outside the table.
std::optional<TableCaret> table_caret(const Session& session)
{
    const auto& focus = session.selection.focus;
    const auto of = doc::table_path_of(focus.path);
    if (!of)
        return std::nullopt;
    return TableCaret{focus.story, of->table, of->row, of->cell};
}

Result<TableCaret> require_table_caret(const Session& session)
{
    auto caret = table_caret(session);
    if (!caret)
        return tl::make_unexpected(CommandError::not_available(std::string(kNotInTable)));
    return *caret;
}

AvailabilityReason need_table_at_caret(const Session& session)
{
    // The shortest path inside a table has four indices: the table's block, row, cell and the
    // block in the cell, such as {2, 0, 1, 0}.
    if (session.selection.focus.path.size() < 4)
        return kNotInTable;
    return std::nullopt;
}

// Rows may disagree with each other and with the stored grid, so the largest count wins: rows
// spanning 2+1 and 1+1 over a two-column grid give 3.
std::size_t grid_column_count(const doc::Table& table)
{
    std::size_t widest = 0;
    for (const auto& row : table.rows) {
        std::size_t sum = 0;
        for (const auto& cell : row.cells)
            sum += doc::effective_span(cell.props);
        widest = std::max(widest, sum);
    }
    return std::max(widest, table.grid.size());
}

// Adds up spans until they pass the column. With spans 2 and 1, columns 0 and 1 give cell 0,
// column 2 gives cell 1, and column 3 gives nothing.
std::optional<std::size_t> cell_at_grid_column(const doc::Row& row, std::size_t column)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        sum += doc::effective_span(row.cells[i].props);
        if (sum > column)
            return i;
    }
    return std::nullopt;
}

// Joins the cell's own paragraphs with newlines; other blocks, such as a nested table, add
// nothing.
std::string cell_text(const doc::Cell& cell)
{
    std::string out;
    bool first = true;
    for (const auto& block : cell.blocks) {
        const auto* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        // A flag rather than a test for empty output, so that an empty first paragraph still gets
        // its newline.
        if (!first)
            out += '\n';
        out += doc::visible_text(*paragraph);
        first = false;
    }
    return out;
}

// Opens an edit on each paragraph below the table, nested tables included, and lets it end at once
// without changing any text here. An error stops the loop, and the paragraphs already visited stay
// touched.
Result<void> touch_table_paragraphs(Session& session, const doc::BlockPath& table)
{
    const auto story = session.selection.focus.story;
    for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
        if (path.size() <= table.size() || !starts_with(path, table))
            continue;
        auto paragraph = doc::paragraph_mut_at(session.document, story, path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(paragraph.error()));
        auto edit = (*paragraph)->edit();
    }
    return {};
}

// Prefers the cell selection, then falls back to the cells between the ends of the text selection.
// The result is empty when either end is outside a table or the ends are in different stories.
std::vector<CellIndex> selected_table_cells(const Session& session)
{
    const auto& focus = session.selection.focus;
    if (const auto range = cell_selection(session)) {
        // Table path plus three means the focus sits directly in a cell of the selected table. A
        // focus in a table nested deeper is handled by the text selection below.
        if (focus.path.size() == range->table.size() + 3 && starts_with(focus.path, range->table)) {
            if (const auto* table = doc::table_at(session.document, range->story, range->table))
                return cells_in_cell_selection(*range, *table);
        }
    }
    const auto [start, end] = selection_range(session.selection);
    const auto a = doc::table_path_of(start.path);
    const auto b = doc::table_path_of(end.path);
    if (!a || !b || !(start.story == end.story))
        return {};
    // Both ends are in the same table, so this takes the rectangle between them by cell index, not
    // grid column. From row 0 cell 2 to row 1 cell 1 it gives cells 1 and 2 of both rows. Nothing
    // is checked against the table, so a short row can yield a cell it doesn't have.
    if (start.path.size() == end.path.size() && a->table == b->table) {
        std::vector<CellIndex> out;
        for (std::size_t row = std::min(a->row, b->row); row <= std::max(a->row, b->row); ++row)
            for (std::size_t cell = std::min(a->cell, b->cell); cell <= std::max(a->cell, b->cell); ++cell)
                out.push_back({row, cell});
        return out;
    }
    // The ends are in different tables or at different depths, so no rectangle exists; the cell
    // holding the later end stands for the selection.
    return {CellIndex{b->row, b->cell}};
}

// Rewrites cell widths from the grid, which is taken as correct. With a grid of 100, 50 and 80, a
// row with spans 2 and 1 gets widths 150 and 80.
void sync_cell_widths(doc::Table& table)
{
    for (auto& row : table.rows) {
        std::size_t column = 0;
        for (auto& cell : row.cells) {
            const std::size_t span = doc::effective_span(cell.props);
            float sum = 0;
            // A span reaching past the grid adds up just the columns that exist.
            for (std::size_t c = column; c < column + span && c < table.grid.size(); ++c)
                sum += table.grid[c];
            // A cell wholly beyond the grid, or over zero-width columns, keeps the width it had.
            if (sum > 0)
                cell.props.width = sum;
            column += span;
        }
    }
}

// Gives one range per prefix, from the start of the first paragraph under it to the end of the
// last. A prefix without paragraphs is skipped, so the result can be shorter than the input and
// must not be matched to it by index.
std::vector<TextRange> cell_text_ranges(const Session& session, doc::StoryRef story,
                                        const std::vector<doc::BlockPath>& prefixes)
{
    const auto paths = doc::story_paragraph_paths(session.document, story);
    std::vector<TextRange> out;
    for (const auto& prefix : prefixes) {
        const auto first = std::find_if(paths.begin(), paths.end(),
                                        [&](const doc::BlockPath& p) { return starts_with(p, prefix); });
        if (first == paths.end())
            continue;
        const auto last = std::find_if(paths.rbegin(), paths.rend(),
                                       [&](const doc::BlockPath& p) { return starts_with(p, prefix); });
        out.push_back({pos_in(story, *first, 0),
                       pos_in(story, *last, paragraph_length(session.document, story, *last))});
    }
    return out;
}

// Tells whether any run overlaps the range; with only_live, runs already marked deleted don't
// count.
bool range_has_text(const Session& session, const doc::Pos& start, const doc::Pos& end, bool only_live)
{
    for (const auto& path : doc::paragraphs_in_range(session.document, start, end)) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, path);
        if (!paragraph)
            continue;
        // Just the first and last paragraphs are cut at the range's offsets; those between are
        // tested whole.
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        std::uint64_t at = 0;
        for (const auto& run : paragraph->runs()) {
            const std::uint64_t run_end = at + run.len;
            // Both intervals are half-open, so touching isn't overlapping: a run over 0 to 5
            // doesn't count for a range starting at 5. Empty runs are ignored.
            if (run.len > 0 && at < to && run_end > from && (!only_live || !run.props->del))
                return true;
            at = run_end;
        }
    }
    return false;
}

// Returns a selection when the text was marked deleted, and an empty optional when nothing was
// changed because tracking is off or the ranges hold no text. Locks are checked for all ranges
// first, so a locked control stops the command before any edit, tracked or not.
Result<std::optional<json::Value>> delete_tracked_table_text(Session& session, const std::vector<TextRange>& ranges,
                                                             const TableRows* whole_rows)
{
    for (const auto& range : ranges)
        TRY(check_content_control_locks(session, range.start, range.end));
    if (!session.document.settings->trackChanges)
        return std::optional<json::Value>();
    const bool live = std::any_of(ranges.begin(), ranges.end(), [&](const TextRange& r) {
        return range_has_text(session, r.start, r.end, true);
    });
    if (live) {
        // One revision is shared by all ranges and by the row marks below.
        const std::uint32_t revision = intern_revision(session, doc::RevisionKind::Delete);
        // Goes from last to first so that a deletion can't shift the positions of ranges still to
        // come; this relies on the ranges being in story order.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            TRY(tracked_delete_range(session, it->start, it->end, revision));
        // Live text was found, so ranges has at least one entry and front() is valid.
        if (whole_rows) {
            // Accepting the deletion then takes the rows away, not only their text.
            doc::Table* table = TRY(doc::table_mut_at(session.document, ranges.front().start.story, whole_rows->table));
            for (const std::size_t row : whole_rows->rows)
                if (row < table->rows.size())
                    table->rows[row].props.del = revision;
        }
        // The deletion may have altered the paragraph, so the old start is clamped before the
        // caret goes there.
        const doc::Pos caret = doc::clamp_pos(session.document, ranges.front().start);
        session.selection = selection_caret(caret);
        return std::optional<json::Value>(selection_to_json(session));
    }
    const bool any = std::any_of(ranges.begin(), ranges.end(), [&](const TextRange& r) {
        return range_has_text(session, r.start, r.end, false);
    });
    // No live text was found above, so whatever text remains is already marked deleted. Reporting
    // an error keeps this apart from the case of empty cells.
    if (any)
        return tl::make_unexpected(
            CommandError::failed("The table's text is already marked deleted; accept or reject the change first."));
    return std::optional<json::Value>();
}

// Row and cell are clamped to what the table has now, so indices from before a deletion can be
// passed: row 3 in a table left with two rows becomes row 1.
Result<json::Value> caret_to_cell(Session& session, const doc::BlockPath& table_path, std::size_t row, std::size_t cell)
{
    const auto story = session.selection.focus.story;
    if (const auto* table = doc::table_at(session.document, story, table_path)) {
        const std::size_t r = table->rows.empty() ? 0 : std::min(row, table->rows.size() - 1);
        std::size_t c = 0;
        if (r < table->rows.size() && !table->rows[r].cells.empty())
            c = std::min(cell, table->rows[r].cells.size() - 1);
        auto path = table_path;
        path.push_back(static_cast<std::uint32_t>(r));
        path.push_back(static_cast<std::uint32_t>(c));
        path.push_back(0);
        session.selection = selection_caret(pos_in(story, std::move(path), 0));
    } else {
        // The table is gone, so the caret goes to the nearest position clamp_pos finds for its old
        // path.
        session.selection = selection_caret(doc::clamp_pos(session.document, pos_in(story, table_path, 0)));
    }
    return selection_to_json(session);
}

// Corners may come in any order and are grid columns, not cell indices. With four rows, r1 = 5 and
// r2 = 1 select rows 1 to 3.
Result<json::Value> select_cell_rect(Session& session, doc::StoryRef story, const doc::BlockPath& table_path,
                                     std::size_t r1, std::size_t r2, std::size_t c1, std::size_t c2)
{
    const auto* table = doc::table_at(session.document, story, table_path);
    if (!table)
        return tl::make_unexpected(CommandError::failed("there's no table there"));
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    const std::size_t columns = grid_column_count(*table);
    // Subtracting from an unsigned zero would wrap to a huge column, so an empty table uses 0.
    const std::size_t last_col = columns == 0 ? 0 : columns - 1;
    TableRange range;
    range.story = story;
    range.table = table_path;
    range.first_row = static_cast<std::uint32_t>(std::min({r1, r2, last_row}));
    range.last_row = static_cast<std::uint32_t>(std::min(std::max(r1, r2), last_row));
    range.first_col = static_cast<std::uint32_t>(std::min({c1, c2, last_col}));
    range.last_col = static_cast<std::uint32_t>(std::min(std::max(c1, c2), last_col));
    // One row, or whole rows from the first grid column to the last, is one stretch of the story:
    // the text selection itself covers it.
    range.cells_disabled =
        range.first_row == range.last_row || (range.first_col == 0 && std::max(c1, c2) >= last_col);

    const auto cells = cells_in_cell_selection(range, *table);
    const std::size_t depth = table_path.size();
    std::vector<doc::BlockPath> kept;
    for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
        // The length test protects the two index reads below. Paragraphs of nested tables pass as
        // well, under the outer cell that contains them.
        if (path.size() < depth + 3 || !starts_with(path, table_path))
            continue;
        const CellIndex at{path[depth], path[depth + 1]};
        if (std::find(cells.begin(), cells.end(), at) != cells.end())
            kept.push_back(path);
    }
    if (kept.empty())
        return tl::make_unexpected(CommandError::failed("there are no cells to select there"));

    const doc::Pos anchor = pos_in(story, kept.front(), 0);
    // Prefers a last paragraph directly in a cell over one in a nested table, because
    // selected_table_cells accepts the cell selection only with the focus at that depth.
    auto direct = std::find_if(kept.rbegin(), kept.rend(), [&](const doc::BlockPath& p) { return p.size() == depth + 3; });
    const doc::BlockPath& last = direct != kept.rend() ? *direct : kept.back();
    const doc::Pos focus = pos_in(story, last, paragraph_length(session.document, story, last));

    // Each selected cell's own text, for the commands that work cell by cell.
    std::vector<Selection> cell_ranges;
    for (const auto& ref : cells) {
        doc::BlockPath prefix = table_path;
        prefix.push_back(static_cast<std::uint32_t>(ref.row));
        prefix.push_back(static_cast<std::uint32_t>(ref.cell));
        for (const auto& r : cell_text_ranges(session, story, {prefix}))
            cell_ranges.push_back({r.start, r.end});
    }

    // Every failure returns before this point, so a failed call leaves the previous selection as
    // it was.
    session.selection = Selection{anchor, focus};
    session.cell_selection = CellSelection{session.selection, std::move(cell_ranges), range};
    session.column_mode = false;
    session.typing_props.reset();
    return selection_to_json(session);
}

// If the table can't be found, the current selection is returned unchanged rather than an error.
Result<json::Value> select_table_part(Session& session, const doc::BlockPath& table_path, TablePart part)
{
    const auto story = session.selection.focus.story;
    const auto* table = doc::table_at(session.document, story, table_path);
    if (!table)
        return selection_to_json(session);
    const std::size_t n = grid_column_count(*table);
    const std::size_t last_col = n == 0 ? 0 : n - 1;
    switch (part.kind) {
    case TablePart::Kind::Row:
        return select_cell_rect(session, story, table_path, part.row, part.row, 0, last_col);
    case TablePart::Kind::Cell: {
        std::size_t start = 0;
        std::size_t span = 1;
        // Converts the cell index to grid columns: in a row with spans 2 and 1, cell 0 covers
        // columns 0 to 1 and cell 1 covers column 2. A row out of range keeps column 0 and is
        // clamped by select_cell_rect.
        if (part.row < table->rows.size()) {
            start = doc::cell_grid_column(*table, part.row, part.cell);
            span = ref_span(*table, {part.row, part.cell});
        }
        return select_cell_rect(session, story, table_path, part.row, part.row, start, start + span - 1);
    }
    case TablePart::Kind::Whole:
        break;
    }
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    return select_cell_rect(session, story, table_path, 0, last_row, 0, last_col);
}

// Each call widens the selection a step: cell, row, table, then the cell around a nested table. An
// empty optional means there is no further step inside tables, or that the selection isn't within
// one cell to begin with.
std::optional<Result<json::Value>> select_all_in_table(Session& session)
{
    const auto story = session.selection.focus.story;
    const auto range = cell_selection(session);
    if (!range || !(range->story == story)) {
        const auto [start, end] = selection_range(session.selection);
        const auto a = doc::table_path_of(start.path);
        const auto b = doc::table_path_of(end.path);
        if (a && b && start.story == end.story && start.path.size() == end.path.size() && *a == *b)
            return select_table_part(session, a->table, {TablePart::Kind::Cell, a->row, a->cell});
        return std::nullopt;
    }
    const auto* table = doc::table_at(session.document, story, range->table);
    if (!table)
        return std::nullopt;
    const std::size_t n = grid_column_count(*table);
    const std::size_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    // The maximum with 1 matches select_cell_rect, which stores column 0 as the last column even
    // when the table has no columns.
    const bool whole = range->first_row == 0 && range->last_row == last_row && range->first_col == 0 &&
                       range->last_col + 1 == std::max<std::size_t>(n, 1);
    if (!whole) {
        // Must come before the single-cell test: a row made of one merged cell fits both, and
        // selecting the row again would never get further.
        if (range->first_row == range->last_row && range->first_col == 0 && range->last_col + 1 >= n)
            return select_table_part(session, range->table, {TablePart::Kind::Whole});
        if (range->first_row == range->last_row && range->first_row < table->rows.size()) {
            const auto& cells = table->rows[range->first_row].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const std::size_t start = doc::cell_grid_column(*table, range->first_row, c);
                // The range matches one cell exactly, so the next step is its row. A range over
                // several cells matches none and goes on to the whole table.
                if (start == range->first_col && start + doc::effective_span(cells[c].props) - 1 == range->last_col)
                    return select_table_part(session, range->table, {TablePart::Kind::Row, range->first_row});
            }
        }
        return select_table_part(session, range->table, {TablePart::Kind::Whole});
    }
    // A nested table's path holds at least the outer table's index, row, cell and its own block
    // index, hence more than three.
    if (range->table.size() > 3) {
        const auto outer = doc::table_path_of(range->table);
        if (outer)
            return select_table_part(session, outer->table, {TablePart::Kind::Cell, outer->row, outer->cell});
    }
    return std::nullopt;
}

// Finds the leftmost grid column of the cells, never above initial, which is also the result for
// an empty list.
std::size_t cells_grid_start(const doc::Table& table, const std::vector<CellIndex>& cells, std::size_t initial)
{
    std::size_t result = initial;
    for (const auto& ref : cells) {
        // A missing row, an empty row or a row's first cell starts at column 0, without asking for
        // a grid position.
        if (ref.row >= table.rows.size() || std::min(ref.cell, table.rows[ref.row].cells.size()) == 0) {
            result = 0;
            continue;
        }
        result = std::min(result, doc::cell_grid_column(table, ref.row, ref.cell));
    }
    return result;
}

// The result is one past the last column: a cell at column 2 with span 2 gives 4. Positions come
// from table and spans from span_table, so the two may differ; a cell missing from span_table
// counts as one column.
std::size_t cells_grid_end(const doc::Table& table, const doc::Table& span_table, const std::vector<CellIndex>& cells,
                           std::size_t initial)
{
    std::size_t result = initial;
    for (const auto& ref : cells) {
        const std::size_t start = doc::cell_grid_column(table, ref.row, ref.cell);
        result = std::max(result, start + ref_span(span_table, ref));
    }
    return result;
}

// The set sorts the values and drops repeats: 3, 1, 3 with suffix {0} gives {1, 0} and {3, 0}.
std::vector<doc::BlockPath> prefixed_paths(const std::vector<std::uint32_t>& values, const doc::BlockPath& suffix)
{
    const std::set<std::uint32_t> ordered(values.begin(), values.end());
    std::vector<doc::BlockPath> out;
    for (const std::uint32_t v : ordered) {
        doc::BlockPath path{v};
        path.insert(path.end(), suffix.begin(), suffix.end());
        out.push_back(std::move(path));
    }
    return out;
}

}
