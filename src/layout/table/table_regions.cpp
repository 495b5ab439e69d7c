/*
 * Works out what a table style and the borders set on table, row and cell mean for one cell. A
 * cell's place and the table's look give a region mask; the mask and the style give the text
 * formatting and a summary of borders, fill and vertical alignment. cell_edge_borders then settles
 * each edge from that summary, the merged table-level borders, the row's exceptions and the cell's
 * own borders. RegionCache keeps the per-mask results and points at the style, which therefore has
 * to outlive it.
 */
#include "layout/table/table_regions.h"

#include "doc/props/overlay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace calvera::layout {

using doc::TableRegion;

std::uint32_t cell_span(const doc::CellProps& props)
{
    return std::clamp<std::uint32_t>(props.span, 1, kMaxCellSpan);
}

bool border_drawn(const std::optional<doc::Border>& border)
{
    return border && border->style != doc::BorderStyle::None && border->width > 0;
}

float border_extent(const std::optional<doc::Border>& border)
{
    if (!border_drawn(border))
        return 0;
    // A NaN width fails the "> 0" test in border_drawn, so fmin sees positive widths only; an
    // infinite one comes out as the cap.
    return std::fmin(border->width, kMaxBorderExtent);
}

doc::TableRegionMask cell_region_mask(const doc::TableLook& look, std::uint32_t band_size, const CellPlace& place)
{
    doc::TableRegionMask mask;
    mask.insert(TableRegion::WholeTable);
    const bool first_col = place.first_column() && look.firstColumn;
    // The last column needs at least two columns and the last row at least two rows, so the cell
    // of a one-column table can be in the first column but not also in the last.
    const bool last_col = place.reaches_last_column() && look.lastColumn && place.column_count >= 2;
    const bool first_row = place.first_row() && look.headerRow;
    const bool last_row = place.last_row() && look.totalRow && place.row_count >= 2;
    if (first_col)
        mask.insert(TableRegion::FirstCol);
    if (last_col)
        mask.insert(TableRegion::LastCol);
    if (first_row)
        mask.insert(TableRegion::FirstRow);
    if (last_row)
        mask.insert(TableRegion::LastRow);
    if (first_row && last_col)
        mask.insert(TableRegion::NeCell);
    if (first_row && first_col)
        mask.insert(TableRegion::NwCell);
    if (last_row && last_col)
        mask.insert(TableRegion::SeCell);
    if (last_row && first_col)
        mask.insert(TableRegion::SwCell);

    // The header row takes no row band, and the rows under it count from 0 again. With a header
    // and a band size of 2, rows 1 and 2 get indices 0 and 1 and so Band1Horz, rows 3 and 4 get
    // Band2Horz. A total row still gets its band next to LastRow.
    if (look.bandedRows && !(place.first_row() && look.headerRow)) {
        std::size_t index = place.row;
        if (look.headerRow && index > 0)
            --index;
        // A band size of 0 counts as 1, which keeps the division defined.
        const std::size_t band = index / std::max<std::uint32_t>(band_size, 1);
        mask.insert(band % 2 == 0 ? TableRegion::Band1Horz : TableRegion::Band2Horz);
    }
    // Column bands are one column wide, as band_size applies to rows only. A spanning cell takes
    // the band of the column it starts in.
    if (look.bandedColumns && !first_col) {
        std::size_t index = place.column;
        if (look.firstColumn && index > 0)
            --index;
        mask.insert(index % 2 == 0 ? TableRegion::Band1Vert : TableRegion::Band2Vert);
    }
    return mask;
}

CellText cell_region_formatting(const doc::ResolvedTableStyle& style, doc::TableRegionMask mask)
{
    doc::CellText layers = doc::table_cell_text_layers(style, mask);
    return CellText{std::move(layers.para), std::move(layers.chr)};
}

RegionSummary region_summary(const doc::ResolvedTableStyle& style, doc::TableRegionMask mask)
{
    RegionSummary summary;
    // Regions are visited in order of precedence, so a later fill or alignment replaces an earlier
    // one. Borders stay listed per region because which member applies depends on the cell's
    // place, which the mask does not fully tell; cells with equal masks can then share one
    // summary.
    for (const TableRegion region : doc::kTableRegionPrecedence) {
        if (!mask.contains(region))
            continue;
        doc::PartFormat format = doc::table_style_region_props(style.parts, region);
        if (region != TableRegion::WholeTable && format.borders)
            summary.borders.emplace_back(region, std::move(*format.borders));
        if (format.fill)
            summary.shading = format.fill;
        if (format.vAlign)
            summary.valign = format.vAlign;
    }
    return summary;
}

doc::Borders table_level_borders(const doc::TableProps& props, const doc::ResolvedTableStyle* style)
{
    const doc::Borders* own = props.borders ? &*props.borders : nullptr;
    const doc::Borders* styled = style && style->parts.borders ? &*style->parts.borders : nullptr;
    // What counts is whether the member is set, not whether it draws: an own border of style none
    // still hides the style's.
    const auto pick = [&](std::optional<doc::Border> doc::Borders::*member) -> std::optional<doc::Border> {
        if (own && own->*member)
            return own->*member;
        if (styled)
            return styled->*member;
        return std::nullopt;
    };
    doc::Borders out;
    out.top = pick(&doc::Borders::top);
    out.left = pick(&doc::Borders::left);
    out.bottom = pick(&doc::Borders::bottom);
    out.right = pick(&doc::Borders::right);
    out.between = pick(&doc::Borders::between);
    out.inside_v = pick(&doc::Borders::inside_v);
    return out;
}

namespace {

bool is_column_region(TableRegion region)
{
    return region == TableRegion::FirstCol || region == TableRegion::LastCol || region == TableRegion::Band1Vert ||
           region == TableRegion::Band2Vert;
}

// Logical sides: left is the side towards column 0.
struct LogicalEdges {
    std::optional<doc::Border> top;
    std::optional<doc::Border> bottom;
    std::optional<doc::Border> left;
    std::optional<doc::Border> right;
};

LogicalEdges region_edges(const RegionSummary& summary, const CellPlace& place)
{
    LogicalEdges edges;
    const auto take = [](std::optional<doc::Border>& into, const std::optional<doc::Border>& from) {
        if (from)
            into = from;
    };
    // Later regions override earlier ones edge by edge, and an edge that a region leaves unset
    // keeps what an earlier region gave it.
    for (const auto& [region, borders] : summary.borders) {
        if (is_column_region(region)) {
            // A column region's insideH draws the edges between its cells.
            take(edges.top, place.first_row() ? borders.top : borders.between);
            take(edges.bottom, place.last_row() ? borders.bottom : borders.between);
        } else {
            take(edges.top, borders.top);
            take(edges.bottom, borders.bottom);
        }
        take(edges.left, borders.left);
        take(edges.right, borders.right);
    }
    return edges;
}

}

EdgeBorders cell_edge_borders(const doc::Borders& table_borders, const doc::Borders* row_exceptions,
                              const RegionSummary* summary, const doc::Borders* cell_borders, const CellPlace& place,
                              bool bidi_visual)
{
    const LogicalEdges region = summary ? region_edges(*summary, place) : LogicalEdges{};
    // The first candidate that is set wins, even with style none, which is how a cell switches off
    // a border that the table or style would give. Null pointers stand for levels that are absent.
    const auto first = [](std::initializer_list<const std::optional<doc::Border>*> candidates)
        -> std::optional<doc::Border> {
        for (const auto* candidate : candidates) {
            if (candidate && *candidate)
                return *candidate;
        }
        return std::nullopt;
    };
    const auto member = [](const doc::Borders* borders, std::optional<doc::Border> doc::Borders::*m) {
        return borders ? &(borders->*m) : nullptr;
    };
    // Edges on the table's rim use the outer members, the others the inside ones. In a table of 3
    // columns a cell at column 1 with span 2 reaches 3, so its right edge uses "right" while its
    // left edge uses "inside_v".
    const auto top_member = place.first_row() ? &doc::Borders::top : &doc::Borders::between;
    const auto bottom_member = place.last_row() ? &doc::Borders::bottom : &doc::Borders::between;
    const auto left_member = place.first_column() ? &doc::Borders::left : &doc::Borders::inside_v;
    const auto right_member = place.reaches_last_column() ? &doc::Borders::right : &doc::Borders::inside_v;
    const std::optional<doc::Border> none;

    EdgeBorders out;
    out.top = first({member(cell_borders, &doc::Borders::top), member(row_exceptions, top_member), &region.top,
                     &(table_borders.*top_member)});
    out.bottom = first({member(cell_borders, &doc::Borders::bottom), member(row_exceptions, bottom_member),
                        &region.bottom, &(table_borders.*bottom_member)});
    // A region's left and right count only on the table's rim. At inner vertical edges the choice
    // falls from the row's exceptions straight to the table's inside_v.
    const auto left =
        first({member(cell_borders, &doc::Borders::left), member(row_exceptions, left_member),
               place.first_column() ? &region.left : &none, &(table_borders.*left_member)});
    const auto right =
        first({member(cell_borders, &doc::Borders::right), member(row_exceptions, right_member),
               place.reaches_last_column() ? &region.right : &none, &(table_borders.*right_member)});
    // A right-to-left table draws its column 0 at the right.
    out.left = bidi_visual ? right : left;
    out.right = bidi_visual ? left : right;
    return out;
}

const CellText& RegionCache::formatting(doc::TableRegionMask mask)
{
    for (const auto& [bits, value] : m_formatting) {
        if (bits == mask.bits())
            return *value;
    }
    // The value sits on the heap, so a reference handed out earlier stays valid when the vector
    // grows; it lasts as long as the cache.
    m_formatting.emplace_back(mask.bits(), std::make_unique<CellText>(cell_region_formatting(*m_style, mask)));
    return *m_formatting.back().second;
}

const RegionSummary& RegionCache::summary(doc::TableRegionMask mask)
{
    for (const auto& [bits, value] : m_summaries) {
        if (bits == mask.bits())
            return *value;
    }
    m_summaries.emplace_back(mask.bits(), std::make_unique<RegionSummary>(region_summary(*m_style, mask)));
    return *m_summaries.back().second;
}

}
