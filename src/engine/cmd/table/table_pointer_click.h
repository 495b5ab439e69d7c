#pragma once

// What the files of the pointer commands share: the click they read from their parameters and the
// layout, table and grid widths they work on. Selecting and inserting, moving and fitting, resizing,
// and moving a border within the selected rows are files of their own: together they made one of
// the slowest units of the tree to compile.

#include "engine/cmd/table/table_pointer.h"
#include "engine/command_error.h"
#include "engine/session.h"
#include "json/value.h"
#include "layout/doc_layout.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::engine::table_pointer_detail {

struct ClickParams {
    std::size_t page = 0;
    float x = 0;
    float y = 0;
    float reach = 3;
};

// A finite number; the error names the key.
[[nodiscard]] Result<float> required_point(const json::Value& params, std::string_view key);
// A finite number, or none.
std::optional<float> optional_point(const json::Value& params, std::string_view key);
[[nodiscard]] Result<ClickParams> read_click_params(const json::Value& params);
// The session's layout when it has the page.
[[nodiscard]] Result<layout::SharedDocLayout> layout_with_page(Session& session, std::size_t page);
// The widths of the grid columns between the table's column borders.
std::vector<float> grid_widths(const TableDragGeometry& table);
// Installs grid widths and brings every cell's width in line with the columns it spans.
[[nodiscard]] Result<void> set_grid_widths(Session& session, const TableDragGeometry& geometry,
                                           const std::vector<float>& widths);

// The active area under the click; an error when there is none.
[[nodiscard]] Result<TableZoneHit> click_table_zone(Session& session, const ClickParams& click);
// The table the geometry was read from, as the document holds it now.
[[nodiscard]] Result<const doc::Table*> table_there(const Session& session, const TableDragGeometry& table);

// "table.moveDrag" and "table.fitColumn".
[[nodiscard]] Result<json::Value> table_move_drag(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_fit_column(Session& session, const json::Value& params);
// The selected cells' range when they are of this table.
std::optional<TableRange> selected_range_of(const Session& session, const TableDragGeometry& table);
// The cell widths of each selected row, with the dragged border moved in the rows that have it.
[[nodiscard]] Result<bool> move_border_in_rows(Session& session, const BorderHit& hit, const TableRange& range,
                                               BorderModifier modifier, float dx);
// "table.resizeDrag".
[[nodiscard]] Result<json::Value> table_resize_drag(Session& session, const json::Value& params);

}
