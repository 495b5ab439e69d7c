/*
 * Ties the members of the four table style records to their JSON keys, each with a rule for a
 * missing key and one for leaving it out. Generic code finds a table through the Record
 * specialization of the type and visits its entries in turn. The tables steer more than JSON: the
 * overlay of table style parts walks the one for TableStyleParts and picks a merge rule from each
 * member's type. An entry missing there would drop the member from inheritance as well.
 */
#pragma once

// The field tables of the records in table_style.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/styles/table_style.h"
#include "doc/props/props_fields.h"
#include "doc/props/table_props_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// Character properties are a plain record and so defaulted, while the other members are optionals
// whose unset state has to survive. The fill names its codec explicitly; the remaining members use
// the default form for their type.
template <>
struct Record<doc::PartFormat> {
    using P = doc::PartFormat;
    static constexpr std::string_view name = "PartFormat";
    static constexpr auto fields = json::make_fields(
        field("chr", &P::chr, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("fill", &P::fill, Presence::Optional, Omit::NullWhenUnset),
        field("borders", &P::borders, Presence::Optional, Omit::NullWhenUnset),
        field("align", &P::align, Presence::Optional, Omit::NullWhenUnset),
        field("vAlign", &P::vAlign, Presence::Optional, Omit::NullWhenUnset));
};

// The entries follow the declaration order of the struct, which makes the two easy to check
// against each other. The optional colours go through the same codec as the fill of PartFormat. A
// new member needs an entry here to be merged by overlay_table_style_parts, and its type must be
// one that function can handle.
template <>
struct Record<doc::TableStyleParts> {
    using P = doc::TableStyleParts;
    static constexpr std::string_view name = "TableStyleParts";
    // The character properties may not be null; `regions` is an object keyed by region name, written
    // only when it has entries.
    static constexpr auto fields = json::make_fields(
        field("borders", &P::borders, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("fill", &P::fill, Presence::Optional, Omit::NullWhenUnset),
        field("cellMargins", &P::cellMargins, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("headerFill", &P::headerFill, Presence::Optional, Omit::NullWhenUnset),
        field("headerChr", &P::headerChr, Presence::Defaulted, Omit::Never),
        field("headerBorders", &P::headerBorders, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("bandFill", &P::bandFill, Presence::Optional, Omit::NullWhenUnset),
        field("bandChr", &P::bandChr, Presence::Defaulted, Omit::Never),
        field("bandBorders", &P::bandBorders, Presence::Optional, Omit::NullWhenUnset),
        field("bandSize", &P::bandSize, Presence::Optional, Omit::NullWhenUnset),
        field("firstColChr", &P::firstColChr, Presence::Defaulted, Omit::Never),
        field("totalChr", &P::totalChr, Presence::Defaulted, Omit::Never),
        field("totalBorderTop", &P::totalBorderTop, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("firstColFill", &P::firstColFill, Presence::Optional, Omit::NullWhenUnset),
        field("firstColBorders", &P::firstColBorders, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("lastColFill", &P::lastColFill, Presence::Optional, Omit::NullWhenUnset),
        field("lastColChr", &P::lastColChr, Presence::Defaulted, Omit::Never),
        field("lastColBorders", &P::lastColBorders, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("totalFill", &P::totalFill, Presence::Optional, Omit::NullWhenUnset),
        field("totalBorders", &P::totalBorders, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("colBandFill", &P::colBandFill, Presence::Optional, Omit::NullWhenUnset),
        field("colBandChr", &P::colBandChr, Presence::Defaulted, Omit::Never),
        field("colBandBorders", &P::colBandBorders, Presence::Optional, Omit::NullWhenUnset),
        field("regions", &P::regions, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// The members are plain records, not optionals, so none of them has an unset state to express;
// `parts` is described by the table above.
template <>
struct Record<doc::ResolvedTableStyle> {
    using R = doc::ResolvedTableStyle;
    static constexpr std::string_view name = "ResolvedTableStyle";
    static constexpr auto fields = json::make_fields(
        field("para", &R::para, Presence::Defaulted, Omit::Never),
        field("chr", &R::chr, Presence::Defaulted, Omit::Never),
        field("parts", &R::parts, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::CellText> {
    static constexpr std::string_view name = "CellText";
    static constexpr auto fields = json::make_fields(
        field("para", &doc::CellText::para, Presence::Defaulted, Omit::Never),
        field("chr", &doc::CellText::chr, Presence::Defaulted, Omit::Never));
};

}

namespace calvera::doc {

// A change in the number of fields stops the build here until the count is updated, which is the
// moment to look at the code that depends on the table.
static_assert(json::field_count<TableStyleParts>() == 24);
// Unlike the parts, a PartFormat is merged, split and tested for emptiness by code that names its
// members one by one. A sixth field therefore also needs handling in overlay_part_format,
// is_empty, table_style_region_props and set_table_style_region.
static_assert(json::field_count<PartFormat>() == 5);

}
