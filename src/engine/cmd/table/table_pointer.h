#pragma once

// Tables under the pointer: the borders, bands and active areas of each table laid out on a page,
// found from the page's cell boxes, and the commands that act on a table through a point in page
// coordinates (select, insert, move, fit a column, resize by dragging). The canvas's hover
// feedback asks the same lookups, so what it shows and what the commands do agree.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "layout/doc_layout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace calvera::engine {

struct RowBand {
    std::uint64_t row = 0;
    float top = 0;
    float bottom = 0;
    // The grid ranges (start and end border index) of the row's laid-out cells.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    // The column borders that occur in this row, ascending; merged cells leave some out.
    std::vector<std::uint32_t> borders;
};

// One table as laid out on one page.
struct TableDragGeometry {
    doc::StoryRef story;
    doc::BlockPath path;
    std::vector<float> columns;  // grid column borders, left to right: one more than the columns
    std::vector<RowBand> rows;   // by row index
    bool endsHere = false;       // the table's last row is on this page
};

// Reach around borders, in points: 0.5 to 24, and 3 when not finite.
[[nodiscard]] float clamp_reach(float reach);

// The geometry of the table at `path` from the page's cell boxes of it; none when no box is
// there, the grid is empty or wider than 63 columns, or an outer border was never laid out.
[[nodiscard]] std::optional<TableDragGeometry> table_drag_geometry(const doc::Document& document, doc::StoryRef story,
                                                                   const doc::BlockPath& path,
                                                                   std::span<const layout::CellBox* const> cells);
// Every table of the page's body, in the order its first cell box comes.
[[nodiscard]] std::vector<TableDragGeometry> tables_on_page(const layout::LayoutPage& page,
                                                            const doc::Document& document);

struct BorderHit {
    enum class Kind : std::uint8_t { Column, Row, Handle };
    Kind kind = Kind::Column;
    std::uint32_t index = 0;  // the column border (0 = left edge) or the row whose bottom it is
    float distance = 0;
    TableDragGeometry table;
};

// The nearest table border or resize handle within reach of the point, in the story.
[[nodiscard]] std::optional<BorderHit> table_border_hits(const layout::DocLayout& layout, const doc::Document& document,
                                                         doc::StoryRef story, std::size_t page, float x, float y,
                                                         float reach);

enum class BorderModifier : std::uint8_t { None, Shift, Ctrl };
// Moves the border right of column `i` by dx; no column becomes narrower than 6 pt. False when
// nothing moved.
bool move_border(std::vector<float>& widths, std::size_t i, BorderModifier modifier, float dx);

struct TableZone {
    struct MoveHandle {
        friend bool operator==(const MoveHandle&, const MoveHandle&) = default;
    };
    struct InsertRow {
        std::uint64_t row = 0;
        friend bool operator==(const InsertRow&, const InsertRow&) = default;
    };
    struct InsertColumn {
        std::uint32_t border = 0;
        friend bool operator==(const InsertColumn&, const InsertColumn&) = default;
    };
    struct SelectColumn {
        std::uint32_t column = 0;
        friend bool operator==(const SelectColumn&, const SelectColumn&) = default;
    };
    struct SelectRow {
        std::uint64_t row = 0;
        friend bool operator==(const SelectRow&, const SelectRow&) = default;
    };
    struct SelectCell {
        std::uint64_t row = 0;
        std::uint64_t cell = 0;
        friend bool operator==(const SelectCell&, const SelectCell&) = default;
    };
    std::variant<MoveHandle, InsertRow, InsertColumn, SelectColumn, SelectRow, SelectCell> value;
    friend bool operator==(const TableZone&, const TableZone&) = default;
};

struct TableZoneHit {
    TableZone zone;
    TableDragGeometry table;
};

// The active area under the point among the story's tables on the page; none where a border is
// within reach, since that point belongs to resizing.
[[nodiscard]] std::optional<TableZoneHit> table_zone_at(const layout::DocLayout& layout, const doc::Document& document,
                                                        doc::StoryRef story, std::size_t page, float x, float y,
                                                        float reach);

// "table.selectAt", "table.insertAt", "table.moveDrag", "table.fitColumn" and "table.resizeDrag".
[[nodiscard]] std::span<const CommandSpec> table_pointer_commands();

}
