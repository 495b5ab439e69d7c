/*
 * Merges one layer of table style formatting onto another, with set values of the overlay winning
 * and unset ones leaving the base alone. The parts are merged by walking their field table, and
 * the entries of `regions` go on to the merge for a single region.
 */
#include "doc/styles/table_style.h"
#include "doc/styles/table_style_fields.h"

#include "doc/props/overlay.h"
#include "doc/styles/style_sheet.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace calvera::doc {
namespace {

// Members set in the overlay replace the base's, one by one.
void overlay_borders(std::optional<Borders>& base, const std::optional<Borders>& overlay)
{
    if (!overlay)
        return;
    if (!base) {
        base = overlay;
        return;
    }
    // Both records exist from here on, so sides merge singly: a base with top and bottom under an
    // overlay with a new top keeps its bottom.
    json::for_each_field<Borders>([&](const auto& field) {
        if (const auto& member = field.get(*overlay))
            field.get(*base) = member;
    });
}

}

void overlay_part_format(PartFormat& base, const PartFormat& overlay)
{
    overlay_char_props(base.chr, overlay.chr);
    overlay_borders(base.borders, overlay.borders);
    if (overlay.fill)
        base.fill = overlay.fill;
    if (overlay.align)
        base.align = overlay.align;
    if (overlay.vAlign)
        base.vAlign = overlay.vAlign;
}

void overlay_table_style_parts(TableStyleParts& base, const TableStyleParts& overlay)
{
    // Walks the field table so that a field added to the record takes part by its type alone.
    json::for_each_field<TableStyleParts>([&](const auto& field) {
        using Member = typename std::remove_cvref_t<decltype(field)>::Member;
        auto& into = field.get(base);
        const auto& from = field.get(overlay);
        if constexpr (std::is_same_v<Member, std::optional<Borders>>) {
            overlay_borders(into, from);
        } else if constexpr (std::is_same_v<Member, CharProps>) {
            overlay_char_props(into, from);
        } else if constexpr (std::is_same_v<Member, base::FlatMap<TableRegion, PartFormat>>) {
            // Indexing creates an empty format for a region the base lacks, so the overlay's entry
            // then lands on a blank record.
            for (const auto& [region, format] : from)
                overlay_part_format(into[region], format);
        } else {
            // The remaining members must be testable for being set, as optionals are; a plain
            // number would be skipped when zero.
            if (from)
                into = from;
        }
    });
}

}
