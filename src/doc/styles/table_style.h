#pragma once

// The conditional formatting of table styles: the parts of a table (header row, total row, first and
// last columns, bands, corners) each get a format of their own. The common regions keep their
// character properties, fill and borders in named fields, as the style files of the wild spell them;
// everything else lives in the map of explicit regions. Only the read and write operations below know
// that split; everything else goes through them.

#include "base/box.h"
#include "base/flat_map.h"
#include "doc/props/props.h"
#include "doc/props/table_props.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

namespace calvera::doc {

struct Style;
struct StyleSheet;

// The thirteen conditional formatting types of a table style (ECMA-376 §17.18.89), in numeric order.
// band1 is the odd band, band2 the even one; ne, nw, se and sw are the corner cells.
enum class TableRegion : std::uint8_t {
    WholeTable,
    FirstRow,
    LastRow,
    FirstCol,
    LastCol,
    Band1Vert,
    Band2Vert,
    Band1Horz,
    Band2Horz,
    NeCell,
    NwCell,
    SeCell,
    SwCell,
};

inline constexpr std::size_t kTableRegionCount = 13;

// The order in which the regions that apply to a cell are applied, lowest first: each later region
// overrides what it sets. Corners win over rows and columns, rows over columns, columns over bands.
inline constexpr std::array<TableRegion, kTableRegionCount> kTableRegionPrecedence = {
    TableRegion::WholeTable, TableRegion::Band1Vert, TableRegion::Band2Vert, TableRegion::Band1Horz,
    TableRegion::Band2Horz,  TableRegion::FirstCol,  TableRegion::LastCol,   TableRegion::FirstRow,
    TableRegion::LastRow,    TableRegion::NeCell,    TableRegion::NwCell,    TableRegion::SeCell,
    TableRegion::SwCell,
};

// The formatting of one region. An empty record has every field unset.
struct PartFormat {
    CharProps chr;
    std::optional<Rgb> fill;
    std::optional<Borders> borders;  // `between` and `inside_v` are the inner borders of the region
    std::optional<ParaAlign> align;
    std::optional<ContentVAlign> vAlign;

    friend bool operator==(const PartFormat&, const PartFormat&) = default;
};

// The region fields are those of wholeTable (`borders`, `fill`), firstRow (`header…`), band1Horz
// (`band…`), firstCol (`firstCol…`), lastRow (`total…`), lastCol (`lastCol…`) and band1Vert
// (`colBand…`); an entry of `regions` for one of these regions holds at most its `align` and
// `vAlign` (wholeTable: `vAlign` only). band2Vert, band2Horz and the corners live in `regions` alone.
struct TableStyleParts {
    std::optional<Borders> borders;
    std::optional<Rgb> fill;
    std::optional<std::array<float, 4>> cellMargins;  // points, in the order of TableProps::cellMargins
    std::optional<Rgb> headerFill;
    CharProps headerChr;
    std::optional<Borders> headerBorders;
    std::optional<Rgb> bandFill;
    CharProps bandChr;
    std::optional<Borders> bandBorders;
    // Rows per row band. Layout counts an unset or zero size as 1 and caps it (effective_band_size).
    std::optional<std::uint32_t> bandSize;
    CharProps firstColChr;
    CharProps totalChr;
    std::optional<Border> totalBorderTop;
    std::optional<Rgb> firstColFill;
    std::optional<Borders> firstColBorders;
    std::optional<Rgb> lastColFill;
    CharProps lastColChr;
    std::optional<Borders> lastColBorders;
    std::optional<Rgb> totalFill;
    std::optional<Borders> totalBorders;  // the total row's borders other than its top
    std::optional<Rgb> colBandFill;
    CharProps colBandChr;
    std::optional<Borders> colBandBorders;
    base::FlatMap<TableRegion, PartFormat> regions;

    friend bool operator==(const TableStyleParts&, const TableStyleParts&) = default;
};

}

// Table styles hold their parts in a box; table_style.cpp makes, copies and compares it, once.
namespace calvera::base {

extern template class Box<doc::TableStyleParts>;

}

namespace calvera::doc {

// A table style resolved through its chain of table styles. Document defaults are not part of it.
struct ResolvedTableStyle {
    ParaProps para;
    CharProps chr;
    TableStyleParts parts;

    friend bool operator==(const ResolvedTableStyle&, const ResolvedTableStyle&) = default;
};

// The region of a formatting type name, matched exactly (case included); none for any other text.
[[nodiscard]] std::optional<TableRegion> parse_table_region(std::string_view name);
[[nodiscard]] std::string_view table_region_name(TableRegion region);

// The whole format of a region, gathered from its named fields and its entry in `regions`.
[[nodiscard]] PartFormat table_style_region_props(const TableStyleParts& parts, TableRegion region);

// Stores a region's format, replacing what the region held (an unset member clears its field). For
// wholeTable only the fill, the borders and `vAlign` are kept: its text formatting and alignment
// belong to the style itself (set_style_region_format). The total row's top border goes to
// `totalBorderTop`, its other borders to `totalBorders`.
void set_table_style_region(TableStyleParts& parts, TableRegion region, PartFormat format);

// Set members of the overlay win. Border sets merge member by member; character properties overlay.
void overlay_part_format(PartFormat& base, const PartFormat& overlay);
void overlay_table_style_parts(TableStyleParts& base, const TableStyleParts& overlay);

// A region's format as the table style dialog shows it: empty when the style has no table parts; for
// wholeTable the text formatting and alignment are the style's own `chr` and paragraph `align`.
[[nodiscard]] PartFormat style_region_format(const Style& style, TableRegion region);
// The inverse of style_region_format; creates the style's table parts when it has none.
void set_style_region_format(Style& style, TableRegion region, PartFormat format);

// None when the id names no style, or names a style that is not a table style. Ancestors of other
// kinds in the chain are skipped.
[[nodiscard]] std::optional<ResolvedTableStyle> resolve_table_style(const StyleSheet& sheet, std::string_view id);

// A set of regions, one bit per region in the order of precedence (bit 0 wholeTable, bit 12 swCell),
// so that cells with the same set share their computed text formatting.
class TableRegionMask {
public:
    constexpr TableRegionMask() = default;
    constexpr explicit TableRegionMask(std::uint16_t bits) : m_bits(bits & kAll) {}

    static constexpr std::uint16_t bit(TableRegion region) { return std::uint16_t(1u << precedence(region)); }
    // The rank of the region in kTableRegionPrecedence.
    static constexpr unsigned precedence(TableRegion region)
    {
        for (unsigned i = 0; i < kTableRegionPrecedence.size(); ++i) {
            if (kTableRegionPrecedence[i] == region)
                return i;
        }
        return 0;
    }

    constexpr TableRegionMask& insert(TableRegion region)
    {
        m_bits = std::uint16_t(m_bits | bit(region));
        return *this;
    }
    constexpr bool contains(TableRegion region) const { return (m_bits & bit(region)) != 0; }
    constexpr std::uint16_t bits() const { return m_bits; }
    constexpr bool empty() const { return m_bits == 0; }

    friend constexpr bool operator==(TableRegionMask, TableRegionMask) = default;

private:
    static constexpr std::uint16_t kAll = (1u << kTableRegionCount) - 1;
    std::uint16_t m_bits = 0;
};

// Rows per band as table layout counts them: an unset or zero size is 1, a larger one at most 1000.
[[nodiscard]] std::uint32_t effective_band_size(std::optional<std::uint32_t> band_size);

// The layers a table style gives the text of one cell: its paragraph properties (with the alignment
// of the regions) beneath the paragraph style chain, and its character properties beneath the
// paragraph style's. See resolve_para_style and resolve_char_style.
struct CellText {
    ParaProps para;
    CharProps chr;

    friend bool operator==(const CellText&, const CellText&) = default;
};

// The regions of the mask apply in the order of precedence: each overlays its character properties on
// the running layer, and the last one that sets an alignment decides the paragraphs' alignment.
// wholeTable contributes the resolved style's own `chr` and paragraph `align`.
[[nodiscard]] CellText table_cell_text_layers(const ResolvedTableStyle& style, TableRegionMask regions);

}

namespace calvera::json {

template <>
struct Enum<doc::TableRegion> {
    static constexpr std::array<std::string_view, 13> names = {
        "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert", "band2Vert",
        "band1Horz",  "band2Horz", "neCell", "nwCell",  "seCell",  "swCell"};
};

}
