#pragma once

// Which regions of a table style apply to a cell, what they give its text, its shading and its
// vertical alignment, and which border each of the cell's four edges gets when the cell, its row,
// the style's regions and the table all have a say.

#include "doc/props/prop_types.h"
#include "doc/table.h"
#include "doc/styles/table_style.h"
#include "layout/cell_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::layout {

// A border width enters heights and offsets at most this wide; wider lines still draw in full.
inline constexpr float kMaxBorderExtent = 12;
inline constexpr std::uint32_t kMaxCellSpan = 63;

// 0 counts as 1 and anything above 63 as 63.
[[nodiscard]] std::uint32_t cell_span(const doc::CellProps& props);

// Present, of a style other than none, and wider than 0.
[[nodiscard]] bool border_drawn(const std::optional<doc::Border>& border);
// The width a drawn border takes in layout, capped; 0 for a border that is not drawn.
[[nodiscard]] float border_extent(const std::optional<doc::Border>& border);

// Where a cell stands in its table, for the region mask and the edge borders.
struct CellPlace {
    std::size_t row = 0;
    std::size_t row_count = 0;
    std::size_t column = 0;  // the grid column the cell starts at
    std::uint32_t span = 1;  // as cell_span gives it
    std::size_t column_count = 0;

    bool first_row() const { return row == 0; }
    bool last_row() const { return row + 1 >= row_count; }
    bool first_column() const { return column == 0; }
    bool reaches_last_column() const { return column + span >= column_count; }
};

// `band_size` is the style's row band size as effective_band_size gives it.
[[nodiscard]] doc::TableRegionMask cell_region_mask(const doc::TableLook& look, std::uint32_t band_size,
                                                    const CellPlace& place);

// What the regions of the mask give the paragraphs and the text of the cell.
[[nodiscard]] CellText cell_region_formatting(const doc::ResolvedTableStyle& style, doc::TableRegionMask mask);

struct RegionSummary {
    // The regions other than wholeTable that carry borders, in the order of precedence.
    std::vector<std::pair<doc::TableRegion, doc::Borders>> borders;
    std::optional<doc::Rgb> shading;            // of the last region that sets a fill
    std::optional<doc::ContentVAlign> valign;  // of the last region that sets one

    friend bool operator==(const RegionSummary&, const RegionSummary&) = default;
};

[[nodiscard]] RegionSummary region_summary(const doc::ResolvedTableStyle& style, doc::TableRegionMask mask);

// Member by member: the table's own border when it sets one, else the style's.
[[nodiscard]] doc::Borders table_level_borders(const doc::TableProps& props, const doc::ResolvedTableStyle* style);

// The borders of a cell's four edges; left and right are the physical edges, so a right-to-left
// table already has them mirrored.
struct EdgeBorders {
    std::optional<doc::Border> top;
    std::optional<doc::Border> bottom;
    std::optional<doc::Border> left;
    std::optional<doc::Border> right;

    friend bool operator==(const EdgeBorders&, const EdgeBorders&) = default;
};

// The cell's own borders beat the row's exceptions, which beat the style's regions, which beat the
// table. `summary` is none without a table style.
[[nodiscard]] EdgeBorders cell_edge_borders(const doc::Borders& table_borders, const doc::Borders* row_exceptions,
                                            const RegionSummary* summary, const doc::Borders* cell_borders,
                                            const CellPlace& place, bool bidi_visual);

// A table has a handful of distinct masks, so formatting and summaries are built once per mask and
// found again by a linear search, which beats hashing at that size. Lives for one table layout.
class RegionCache {
public:
    explicit RegionCache(const doc::ResolvedTableStyle& style) : m_style(&style) {}

    const CellText& formatting(doc::TableRegionMask mask);
    const RegionSummary& summary(doc::TableRegionMask mask);

private:
    const doc::ResolvedTableStyle* m_style;
    // Deques would keep references stable too; vectors of pointers keep the search on one array.
    std::vector<std::pair<std::uint16_t, std::unique_ptr<CellText>>> m_formatting;
    std::vector<std::pair<std::uint16_t, std::unique_ptr<RegionSummary>>> m_summaries;
};

}
