/*
 * Flattens a table style and its ancestors into one record, then derives the text layers of a cell
 * from that record and the set of regions covering the cell. Later layers override earlier ones in
 * both steps.
 */
#include "doc/styles/table_style.h"

#include "doc/props/overlay.h"
#include "doc/styles/style_sheet.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace calvera::doc {
namespace {

constexpr std::uint32_t kMaxBandSize = 1000;

}

std::optional<ResolvedTableStyle> resolve_table_style(const StyleSheet& sheet, std::string_view id)
{
    const StyleChain chain = style_chain(sheet, id);
    const Style* last = nullptr;
    for (const Style* style : chain) {
        if (style->kind == StyleKind::Table)
            last = style;
    }
    // The last table style in the chain must be the requested one. If the id names a paragraph
    // style based on a table style, the ancestor is found instead and the ids differ.
    if (!last || last->id != id)
        return std::nullopt;

    ResolvedTableStyle resolved;
    for (const Style* style : chain) {
        if (style->kind != StyleKind::Table)
            continue;
        overlay_para_props(resolved.para, style->para);
        overlay_char_props(resolved.chr, style->chr);
        if (style->table)
            overlay_table_style_parts(resolved.parts, *style->table);
    }
    resolved.para.style.reset();
    resolved.chr.style.reset();
    return resolved;
}

std::uint32_t effective_band_size(std::optional<std::uint32_t> band_size)
{
    const std::uint32_t size = band_size.value_or(1);
    // Zero and unset both give 1, and 5000 gives 1000, so the result lies between 1 and 1000.
    return size == 0 ? 1 : std::min(size, kMaxBandSize);
}

CellText table_cell_text_layers(const ResolvedTableStyle& style, TableRegionMask regions)
{
    CellText layers;
    // The paragraph properties are taken whole whatever the mask says, whereas the style's
    // character properties join only when the mask contains wholeTable.
    layers.para = style.para;
    std::optional<ParaAlign> align;
    for (const TableRegion region : kTableRegionPrecedence) {
        if (!regions.contains(region))
            continue;
        PartFormat format = table_style_region_props(style.parts, region);
        if (region == TableRegion::WholeTable) {
            format.chr = style.chr;
            format.align = style.para.align;
        }
        overlay_char_props(layers.chr, format.chr);
        // With left on wholeTable and centre on firstRow, firstRow comes later in the precedence
        // and the cell is centred.
        if (format.align)
            align = format.align;
    }
    if (align)
        layers.para.align = align;
    return layers;
}

}
