#pragma once

// What the table layout's units share: table_layout.cpp lays a table out row by row,
// table_layout_reuse.cpp takes rows from the row cache and files them there, table_layout_rows.cpp
// lays out the cells of one row and the vertical merges between rows, and table_layout_emit.cpp
// draws a row's cells, borders and boxes. Only units of this folder include it.

#include "layout/table/table_layout.h"

#include "doc/props/bounds.h"
#include "doc/styles/table_style.h"
#include "layout/table/row_cache.h"
#include "layout/table/table_grid.h"
#include "layout/table/table_regions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// One laid-out row as the row cache keeps it; defined below.
struct TableRowRecord;

}

namespace calvera::layout::table_detail {

inline constexpr float kMinContentWidth = 4;
inline constexpr float kMinRowHeight = 4;
inline constexpr float kMinLineLength = 4;
inline constexpr float kMaxLineLength = doc::kMaxLength;
// Vertical text without an exact row height is measured on lines this long.
inline constexpr float kMeasuringLineLength = 648;
inline constexpr float kFitTolerance = 0.01F;

struct CellRecord {
    const doc::Cell* cell = nullptr;
    std::vector<PageItem> items;
    EdgeBorders edges;
    std::optional<doc::Rgb> shading;
    doc::ContentVAlign valign = doc::ContentVAlign::Top;
    doc::VMerge vmerge = doc::VMerge::None;
    doc::TextDirection direction = doc::TextDirection::Horizontal;
    const CellText* formatting = nullptr;
    std::size_t start = 0;
    float leading = 0;
    float trailing = 0;
    float left = 0;
    float width = 0;
    float content_top = 0;  // top border + the row's largest top margin
    float content_height = 0;
    float required = 0;
    // Vertical text: the line length, the thickness across the lines and what a second layout at
    // another length starts from.
    float line_length = 0;
    float thickness = 0;
    std::uint32_t equations_before = 0;
    std::shared_ptr<const doc::ListCounters> lists_before;
    bool hidden_mark = false;  // hideMark over an empty last paragraph, horizontal text

    // Copied and moved in several units, so compiled once, in table_layout_emit.cpp.
    CellRecord();
    CellRecord(const CellRecord&);
    CellRecord(CellRecord&&) noexcept;
    CellRecord& operator=(const CellRecord&);
    CellRecord& operator=(CellRecord&&) noexcept;
    ~CellRecord();

    bool vertical() const { return direction != doc::TextDirection::Horizontal; }
};
struct RowWork {
    std::vector<CellRecord> cells;
    float max_top = 0;
    float max_bottom = 0;
    float height = 0;
    float bottom_inset = 0;
    // A row taken whole from the row cache has no cells here: its laid-out row is in the record.
    std::shared_ptr<const TableRowRecord> taken;
    // A row laid out now whose record is completed, and filed, once the row is drawn.
    std::shared_ptr<TableRowRecord> pending;
    std::uint64_t pending_hash = 0;

    // Compiled once, in table_layout_rows.cpp.
    RowWork();
    RowWork(const RowWork&);
    RowWork(RowWork&&) noexcept;
    RowWork& operator=(const RowWork&);
    RowWork& operator=(RowWork&&) noexcept;
    ~RowWork();
};
struct TableRun {
    LayoutState& state;
    const TableEnv& env;
    doc::StoryRef story;
    const doc::Table& table;
    std::span<const std::uint32_t> path;
    std::uint32_t depth;
    TableGrid grid;
    doc::Borders borders;
    std::optional<doc::ResolvedTableStyle> style;
    std::optional<RegionCache> regions;
    std::uint32_t band = 1;
    std::vector<std::vector<std::uint64_t>> continuations;
    // One buffer for the paths of all cells; a nested table's run has its own.
    std::vector<std::uint32_t> cell_path;

    CellFlow flow(const doc::Cell& cell, std::size_t row, std::size_t index, float width, const CellText* formatting);
    bool continues_at(std::size_t row, std::uint64_t column) const;

    ~TableRun();
};

RowWork lay_out_row(TableRun& run, std::size_t r);

// The rows a restart cell merges into below `r`: those continuing at its column, up to the first
// that does not.
std::size_t merge_end(const TableRun& run, std::size_t r, std::uint64_t column, std::size_t row_count);

void apply_vertical_merges(const TableRun& run, std::vector<RowWork>& rows);

RowLayout emit_row(TableRun& run, std::vector<RowWork>& rows, std::size_t r);

bool rows_reusable(const TableRun& run);

// Lays the rows of one table out through the context's row cache: a row whose record still holds
// is taken from it, with the counters, the used keys and the run state as laying it out would
// leave them; any other row is laid out and recorded.
class RowReuse {
public:
    explicit RowReuse(TableRun& run);

    RowWork row(std::size_t r);

    // Files the record of a row laid out now, with the row as drawn when it is outside merges.
    void finish(RowWork& work, const RowLayout& drawn);

private:
    TableRun& m_run;
    TableRowCache& m_cache;
    ScopeMatch m_scope;
};

}

namespace calvera::layout {

// One laid-out row as the row cache keeps it, with what its layout read and changed of the run.
struct TableRowRecord {
    RowEffects effects;
    // A row outside vertical merges is kept as drawn; a row in one as measured (without cell
    // pointers), as its height and the merged cells' extents depend on the rows around it.
    std::optional<RowLayout> layout;
    table_detail::RowWork work;
};

}
