/*
 * Converts the format of a table style region between one uniform PartFormat and the split storage
 * of TableStyleParts. Reader and writer find the named fields of a region through the same switch,
 * so they agree on where each value lives. What those fields cannot hold goes into the region's
 * entry in `regions`. The two style-level functions wrap this pair and route the text formatting
 * and alignment of wholeTable to the style itself.
 */
#include "doc/styles/table_style.h"

#include "doc/props/overlay.h"
#include "doc/styles/style_sheet.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace calvera::doc {
namespace {

// The named fields of one legacy-field region.
struct RegionFields {
    CharProps* chr;  // null for wholeTable, whose text formatting belongs to the style itself
    std::optional<Rgb>* fill;
    std::optional<Borders>* borders;  // null for lastRow, whose borders are split in two fields
};

struct ConstRegionFields {
    const CharProps* chr;
    const std::optional<Rgb>* fill;
    const std::optional<Borders>* borders;
};

// A template so that const and mutable parts share one mapping; the caller picks the matching
// pointer record. nullopt means that the region has no named fields and is stored whole in
// `regions`.
template <typename Parts, typename Fields>
std::optional<Fields> region_fields(Parts& parts, TableRegion region)
{
    switch (region) {
    case TableRegion::WholeTable: return Fields{nullptr, &parts.fill, &parts.borders};
    case TableRegion::FirstRow: return Fields{&parts.headerChr, &parts.headerFill, &parts.headerBorders};
    case TableRegion::LastRow: return Fields{&parts.totalChr, &parts.totalFill, nullptr};
    case TableRegion::FirstCol: return Fields{&parts.firstColChr, &parts.firstColFill, &parts.firstColBorders};
    case TableRegion::LastCol: return Fields{&parts.lastColChr, &parts.lastColFill, &parts.lastColBorders};
    case TableRegion::Band1Vert: return Fields{&parts.colBandChr, &parts.colBandFill, &parts.colBandBorders};
    case TableRegion::Band1Horz: return Fields{&parts.bandChr, &parts.bandFill, &parts.bandBorders};
    default: return std::nullopt;
    }
}

bool is_empty(const PartFormat& format)
{
    // A set borders record counts even with no member set: it says "no borders here" explicitly.
    return props_are_default(format.chr) && !format.fill && !format.borders && !format.align && !format.vAlign;
}

}

std::optional<TableRegion> parse_table_region(std::string_view name)
{
    const auto& names = json::Enum<TableRegion>::names;
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return std::nullopt;
    // The position in the name list is the enumerator's value, so the list must keep the order of
    // the enum: "lastRow" at index 2 gives LastRow.
    return static_cast<TableRegion>(it - names.begin());
}

std::string_view table_region_name(TableRegion region)
{
    return json::enum_name(region);
}

PartFormat table_style_region_props(const TableStyleParts& parts, TableRegion region)
{
    const PartFormat* entry = parts.regions.get(region);
    const auto fields = region_fields<const TableStyleParts, ConstRegionFields>(parts, region);
    if (!fields)
        return entry ? *entry : PartFormat{};

    PartFormat result;
    if (fields->chr)
        result.chr = *fields->chr;
    result.fill = *fields->fill;
    if (fields->borders) {
        // The total row's borders are joined from two fields. A top inside `totalBorders` wins,
        // and `totalBorderTop` only fills the gap when that one is unset.
        result.borders = *fields->borders;
    } else if (parts.totalBorders) {
        result.borders = parts.totalBorders;
        if (!result.borders->top)
            result.borders->top = parts.totalBorderTop;
    } else if (parts.totalBorderTop) {
        result.borders = Borders{};
        result.borders->top = parts.totalBorderTop;
    }
    // Only the alignments are read from the entry of a region with named fields; character
    // properties, fill or borders in such an entry have no effect here.
    if (entry) {
        result.align = entry->align;
        result.vAlign = entry->vAlign;
    }
    return result;
}

void set_table_style_region(TableStyleParts& parts, TableRegion region, PartFormat format)
{
    PartFormat remainder;
    if (const auto fields = region_fields<TableStyleParts, RegionFields>(parts, region)) {
        if (fields->chr)
            *fields->chr = std::move(format.chr);
        *fields->fill = format.fill;
        if (fields->borders) {
            *fields->borders = std::move(format.borders);
        } else {
            // Both halves are cleared first, so a format without borders leaves no old total row
            // border behind.
            parts.totalBorderTop.reset();
            parts.totalBorders.reset();
            if (format.borders) {
                Borders rest = *format.borders;
                // Taking the top out leaves the other sides in `rest`. With top and bottom set,
                // the top goes to one field and a record holding just the bottom to the other;
                // with a top alone, `totalBorders` stays unset.
                parts.totalBorderTop = std::exchange(rest.top, std::nullopt);
                if (rest != Borders{})
                    parts.totalBorders = rest;
            }
        }
        if (region != TableRegion::WholeTable)
            remainder.align = format.align;
        remainder.vAlign = format.vAlign;
    } else {
        remainder = std::move(format);
    }

    // Erasing an empty remainder keeps blank entries out of the map, where they would make
    // otherwise equal parts compare unequal.
    if (is_empty(remainder))
        parts.regions.erase(region);
    else
        parts.regions.insert_or_assign(region, std::move(remainder));
}

PartFormat style_region_format(const Style& style, TableRegion region)
{
    if (!style.table)
        return PartFormat{};
    PartFormat format = table_style_region_props(*style.table, region);
    if (region == TableRegion::WholeTable) {
        format.chr = style.chr;
        format.align = style.para.align;
    }
    return format;
}

void set_style_region_format(Style& style, TableRegion region, PartFormat format)
{
    // These copies must come before the move in the last statement. The callee drops both values
    // for wholeTable, so this is the one place that stores them.
    if (region == TableRegion::WholeTable) {
        style.chr = format.chr;
        style.para.align = format.align;
    }
    set_table_style_region(style.table.ensure(), region, std::move(format));
}

}
