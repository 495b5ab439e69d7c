#pragma once

// The property records of tables, rows and cells. Unlike the character and paragraph records, several
// of their fields have a plain default (a span of 1, no vertical merge) instead of an unset state, and
// their JSON form writes many absent values as null rather than leaving them out.

#include "base/box.h"
#include "base/opt_str.h"
#include "doc/props/prop_types.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

namespace calvera::doc {

using base::OptStr;

// What a floating position is measured from; floating objects share these words.
enum class AnchorRel : std::uint8_t {
    Column,
    Margin,
    Page,
    Paragraph,
    LeftMargin,
    RightMargin,
    TopMargin,
    BottomMargin,
    InsideMargin,
    OutsideMargin,
    Character,
    Line,
};

// A relative alignment that takes the place of an offset.
enum class AnchorAlign : std::uint8_t { Start, Center, End, Inside, Outside };

enum class HeightRule : std::uint8_t { Auto, AtLeast, Exact };

// Restart begins a vertically merged group of cells; Continue merges into the cell above.
enum class VMerge : std::uint8_t { None, Restart, Continue };

enum class ContentVAlign : std::uint8_t { Top, Center, Bottom };

// Which conditional parts of the table style apply.
struct TableLook {
    bool headerRow = false;
    bool totalRow = false;
    bool bandedRows = false;
    bool firstColumn = false;
    bool lastColumn = false;
    bool bandedColumns = false;

    friend bool operator==(const TableLook&, const TableLook&) = default;
};

struct TableFloat {
    AnchorRel hRel = AnchorRel::Column;
    AnchorRel vRel = AnchorRel::Column;
    float x = 0;  // points from hRel
    float y = 0;  // points from vRel
    std::optional<AnchorAlign> hAlign;  // when set, used instead of x
    std::optional<AnchorAlign> vAlign;  // when set, used instead of y
    std::array<float, 4> dist{};        // points kept free: left, top, right, bottom
    bool overlap = false;               // may overlap other floating tables

    friend bool operator==(const TableFloat&, const TableFloat&) = default;
};

struct TableProps {
    OptStr style;  // table style id
    std::optional<float> width;     // points
    std::optional<float> widthPct;  // percent of the available width
    std::optional<ParaAlign> align;
    std::optional<float> indent;  // points from the leading margin
    Box<Borders> borders;         // `between` is the inner horizontal border, `inside_v` the vertical
    std::optional<std::array<float, 4>> cellMargins;  // points: top, left, bottom, right
    bool fixed = false;  // fixed column widths, no automatic fitting
    TableLook look;
    std::optional<Rgb> shading;
    OptStr caption;      // alternative-text title
    OptStr description;  // alternative-text description
    Box<TableFloat> placement;  // the JSON key is "float"
    Box<PropChange<TableProps>> fmtChange;
    bool bidiVisual = false;  // first column at the right

    friend bool operator==(const TableProps&, const TableProps&) = default;
};

struct RowProps {
    std::optional<float> height;  // points
    HeightRule heightRule = HeightRule::Auto;
    bool header = false;     // repeats at the top of every page
    bool cantSplit = false;  // may not break across pages
    Box<TableProps> exceptions;  // override the table's properties for this row
    std::uint32_t gridBefore = 0;  // grid columns skipped before the first cell
    std::optional<float> wBefore;
    std::uint32_t gridAfter = 0;  // grid columns left empty after the last cell
    std::optional<float> wAfter;
    Box<PropChange<RowProps>> fmtChange;
    // Revision indexes of a tracked insertion or deletion of the whole row.
    std::optional<std::uint32_t> ins;
    std::optional<std::uint32_t> del;

    friend bool operator==(const RowProps&, const RowProps&) = default;
};

struct CellProps {
    std::optional<float> width;     // points
    std::optional<float> widthPct;  // percent
    std::uint32_t span = 1;         // grid columns covered; 0 counts as 1, above 63 as 63
    VMerge vmerge = VMerge::None;
    std::optional<Rgb> shading;
    Box<Borders> borders;
    std::optional<ContentVAlign> valign;
    std::optional<std::array<float, 4>> margins;  // points: top, left, bottom, right
    TextDirection textDirection = TextDirection::Horizontal;
    bool textDirectionSet = false;  // set on the cell itself, so horizontal too counts as direct
    bool noWrap = false;
    bool hideMark = false;  // the cell mark takes no height
    Box<PropChange<CellProps>> fmtChange;

    friend bool operator==(const CellProps&, const CellProps&) = default;
};

}

// Made, copied and compared in props.cpp, once (see base::Box).
namespace calvera::base {

extern template class Box<doc::TableFloat>;
extern template class Box<doc::TableProps>;
extern template class Box<doc::PropChange<doc::TableProps>>;
extern template class Box<doc::PropChange<doc::RowProps>>;
extern template class Box<doc::PropChange<doc::CellProps>>;

}

namespace calvera::json {

template <>
struct Enum<doc::AnchorRel> {
    static constexpr std::array<std::string_view, 12> names = {
        "column",       "margin",      "page",         "paragraph",     "leftMargin", "rightMargin",
        "topMargin",    "bottomMargin", "insideMargin", "outsideMargin", "character",  "line"};
};

template <>
struct Enum<doc::AnchorAlign> {
    static constexpr std::array<std::string_view, 5> names = {"start", "center", "end", "inside", "outside"};
};

template <>
struct Enum<doc::HeightRule> {
    static constexpr std::array<std::string_view, 3> names = {"auto", "atLeast", "exact"};
};

template <>
struct Enum<doc::VMerge> {
    static constexpr std::array<std::string_view, 3> names = {"none", "restart", "continue"};
};

template <>
struct Enum<doc::ContentVAlign> {
    static constexpr std::array<std::string_view, 3> names = {"top", "center", "bottom"};
};

}
