#pragma once

// What every table command stands on: the table at the caret, the cells the user selected, the text
// of rows, cells and tables, tracked deletion of that text, and the selections a table command
// leaves behind (a caret in a cell, a rectangle of cells). All of it works on the innermost table
// around the caret.

#include "doc/document.h"
#include "doc/table.h"
#include "engine/availability.h"
#include "engine/command_error.h"
#include "engine/selection.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::string_view kNotInTable = "the cursor isn't in a table";
inline constexpr std::string_view kNoTable = "no table";

// The caret's place in its innermost table: the caret path without its last three entries, and the
// row and cell entries before the paragraph's.
struct TableCaret {
    doc::StoryRef story;
    doc::BlockPath table;
    std::size_t row = 0;
    std::size_t cell = 0;
};

// None when the caret path has fewer than four entries. Whether a table still stands there is not
// checked.
[[nodiscard]] std::optional<TableCaret> table_caret(const Session& session);
// As table_caret, failing with NotAvailable "the cursor isn't in a table".
[[nodiscard]] Result<TableCaret> require_table_caret(const Session& session);

[[nodiscard]] AvailabilityReason need_table_at_caret(const Session& session);

// The larger of the grid's length and the widest row's span sum.
[[nodiscard]] std::size_t grid_column_count(const doc::Table& table);
// The cell whose running span sum first passes the grid column; none past the row's end.
[[nodiscard]] std::optional<std::size_t> cell_at_grid_column(const doc::Row& row, std::size_t column);

// The visible texts of the paragraphs directly in the cell, joined by line feeds; nested tables
// give nothing.
[[nodiscard]] std::string cell_text(const doc::Cell& cell);

// Renews the change stamp of every paragraph of the caret's story inside the table.
[[nodiscard]] Result<void> touch_table_paragraphs(Session& session, const doc::BlockPath& table);
// The (row, cell) pairs the user selected in the caret's table; the caret cell alone without a
// selection; empty when the selection leaves the table.
[[nodiscard]] std::vector<CellIndex> selected_table_cells(const Session& session);
// Every cell takes the summed width of the grid columns it covers, where that sum is positive.
void sync_cell_widths(doc::Table& table);

struct TextRange {
    doc::Pos start;
    doc::Pos end;
};

// The text under each prefix (a row, cell or table path), in the order given; a prefix without
// paragraphs gives none.
[[nodiscard]] std::vector<TextRange> cell_text_ranges(const Session& session, doc::StoryRef story,
                                                      const std::vector<doc::BlockPath>& prefixes);
[[nodiscard]] bool range_has_text(const Session& session, const doc::Pos& start, const doc::Pos& end, bool only_live);

// Rows of one table that a deletion takes whole.
struct TableRows {
    doc::BlockPath table;
    std::vector<std::size_t> rows;
};

// The first step of the delete commands. Without change tracking, or when the ranges hold no text,
// nothing happens and none comes back: the caller deletes the structure. While tracking, the text
// is marked deleted, so are the given whole rows, and the selection JSON comes back; text already
// all marked deleted fails.
[[nodiscard]] Result<std::optional<json::Value>> delete_tracked_table_text(Session& session,
                                                                         const std::vector<TextRange>& ranges,
                                                                         const TableRows* whole_rows = nullptr);

// A collapsed caret at the start of the cell (row and cell cut to the table); the nearest valid
// place when the table is gone.
[[nodiscard]] Result<json::Value> caret_to_cell(Session& session, const doc::BlockPath& table, std::size_t row,
                                                std::size_t cell);
// Selects rows r1..r2 and grid columns c1..c2 (either order, cut to the table) as the session's
// cell selection.
[[nodiscard]] Result<json::Value> select_cell_rect(Session& session, doc::StoryRef story, const doc::BlockPath& table,
                                                   std::size_t r1, std::size_t r2, std::size_t c1, std::size_t c2);

struct TablePart {
    enum class Kind : std::uint8_t { Row, Cell, Whole };
    Kind kind = Kind::Whole;
    std::size_t row = 0;
    std::size_t cell = 0;
};
[[nodiscard]] Result<json::Value> select_table_part(Session& session, const doc::BlockPath& table, TablePart part);
// The table step of select-all: a result when it widened the selection (cell, row, table, the
// enclosing cell of a nested table), none when select-all should take the whole story.
[[nodiscard]] std::optional<Result<json::Value>> select_all_in_table(Session& session);

// The grid columns a set of cells covers: the first column (never more than `initial`) and one past
// the last (never less than `initial`). `span_table` gives each cell's own span.
[[nodiscard]] std::size_t cells_grid_start(const doc::Table& table, const std::vector<CellIndex>& cells,
                                           std::size_t initial);
[[nodiscard]] std::size_t cells_grid_end(const doc::Table& table, const doc::Table& span_table,
                                         const std::vector<CellIndex>& cells, std::size_t initial);
// For each value in ascending order, the path of the value followed by the suffix.
[[nodiscard]] std::vector<doc::BlockPath> prefixed_paths(const std::vector<std::uint32_t>& values,
                                                         const doc::BlockPath& suffix);

}
