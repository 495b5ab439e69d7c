/*
 * Describes the table, row and cell property records to generic code as compile-time lists of key,
 * member and omission rule. The lists nest: a table record holds a look and optionally a float,
 * and a row can hold a whole table record as its exceptions, so a change to one list also shows up
 * wherever that record is embedded. Whether an unset value becomes null or disappears is chosen
 * per field and differs between the records, even for fields of the same name. A member added to
 * one of the structs needs its own entry here to be seen by code that walks the lists.
 */
#pragma once

// The field tables of the records in table_props.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/props/table_props.h"
#include "doc/props/prop_types_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// All six flags are written even when false, so the `look` object inside a table record is
// complete whatever the flags are.
template <>
struct Record<doc::TableLook> {
    using L = doc::TableLook;
    static constexpr std::string_view name = "TableLook";
    static constexpr auto fields = json::make_fields(
        field("headerRow", &L::headerRow, Presence::Defaulted, Omit::Never),
        field("totalRow", &L::totalRow, Presence::Defaulted, Omit::Never),
        field("bandedRows", &L::bandedRows, Presence::Defaulted, Omit::Never),
        field("firstColumn", &L::firstColumn, Presence::Defaulted, Omit::Never),
        field("lastColumn", &L::lastColumn, Presence::Defaulted, Omit::Never),
        field("bandedColumns", &L::bandedColumns, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::TableFloat> {
    using F = doc::TableFloat;
    static constexpr std::string_view name = "TableFloat";
    // The offsets are written even when an alignment overrides them: with `hAlign` set to Center
    // and `x` left at 0, the output has both "center" and 0, and the alignment counts. An unset
    // alignment is null. `dist` runs left, top, right, bottom, unlike `cellMargins` and the cell's
    // `margins`, which start at the top.
    static constexpr auto fields = json::make_fields(
        field("hRel", &F::hRel, Presence::Defaulted, Omit::Never),
        field("vRel", &F::vRel, Presence::Defaulted, Omit::Never),
        field("x", &F::x, Presence::Defaulted, Omit::Never),
        field("y", &F::y, Presence::Defaulted, Omit::Never),
        field("hAlign", &F::hAlign, Presence::Optional, Omit::NullWhenUnset),
        field("vAlign", &F::vAlign, Presence::Optional, Omit::NullWhenUnset),
        field("dist", &F::dist, Presence::Defaulted, Omit::Never),
        field("overlap", &F::overlap, Presence::Defaulted, Omit::Never));
};

// The key "float" is bound to a member called `placement` because float is a reserved word in C++.
template <>
struct Record<doc::TableProps> {
    using P = doc::TableProps;
    static constexpr std::string_view name = "TableProps";
    // A default-constructed record gives 11 of the 15 keys. `description`, `float` and `fmtChange`
    // disappear when unset and `bidiVisual` when false, while the other unset values, `caption`
    // included, are written as null.
    static constexpr auto fields = json::make_fields(
        field("style", &P::style, Presence::Optional, Omit::NullWhenUnset),
        field("width", &P::width, Presence::Optional, Omit::NullWhenUnset),
        field("widthPct", &P::widthPct, Presence::Optional, Omit::NullWhenUnset),
        field("align", &P::align, Presence::Optional, Omit::NullWhenUnset),
        field("indent", &P::indent, Presence::Optional, Omit::NullWhenUnset),
        field("borders", &P::borders, Presence::Optional, Omit::NullWhenUnset),
        field("cellMargins", &P::cellMargins, Presence::Optional, Omit::NullWhenUnset),
        field("fixed", &P::fixed, Presence::Defaulted, Omit::Never),
        field("look", &P::look, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("shading", &P::shading, Presence::Optional, Omit::NullWhenUnset),
        field("caption", &P::caption, Presence::Optional, Omit::NullWhenUnset),
        field("description", &P::description, Presence::Optional, Omit::WhenUnset),
        field("float", &P::placement, Presence::Optional, Omit::WhenUnset),
        field("fmtChange", &P::fmtChange, Presence::Optional, Omit::WhenUnset),
        field("bidiVisual", &P::bidiVisual, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// `height` is the one field written as null when unset; a default row gives just `height`,
// `heightRule`, `header` and `cantSplit`. The grid counts and their widths are omitted
// independently, so a row with `gridBefore` 2 and no `wBefore` has the first key without the
// second.
template <>
struct Record<doc::RowProps> {
    using P = doc::RowProps;
    static constexpr std::string_view name = "RowProps";
    // gridBefore and gridAfter are left out when 0.
    static constexpr auto fields = json::make_fields(
        field("height", &P::height, Presence::Optional, Omit::NullWhenUnset),
        field("heightRule", &P::heightRule, Presence::Defaulted, Omit::Never),
        field("header", &P::header, Presence::Defaulted, Omit::Never),
        field("cantSplit", &P::cantSplit, Presence::Defaulted, Omit::Never),
        field("exceptions", &P::exceptions, Presence::Optional, Omit::WhenUnset),
        field("gridBefore", &P::gridBefore, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("wBefore", &P::wBefore, Presence::Optional, Omit::WhenUnset),
        field("gridAfter", &P::gridAfter, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("wAfter", &P::wAfter, Presence::Optional, Omit::WhenUnset),
        field("fmtChange", &P::fmtChange, Presence::Optional, Omit::WhenUnset),
        field("ins", &P::ins, Presence::Optional, Omit::WhenUnset),
        field("del", &P::del, Presence::Optional, Omit::WhenUnset));
};

template <>
struct Record<doc::CellProps> {
    using P = doc::CellProps;
    static constexpr std::string_view name = "CellProps";
    // `widthPct` is left out when unset, although the table record writes it as null. `span` is
    // bound to the stored number, so the limits of 1 and 63 described at the struct are not
    // expressed in this entry. `textDirection` is always written and so can't show whether
    // horizontal was chosen on the cell or is merely the default; the presence of
    // `textDirectionSet`, omitted when false, tells the two apart.
    static constexpr auto fields = json::make_fields(
        field("width", &P::width, Presence::Optional, Omit::NullWhenUnset),
        field("widthPct", &P::widthPct, Presence::Optional, Omit::WhenUnset),
        field("span", &P::span, Presence::Defaulted, Omit::Never),
        field("vmerge", &P::vmerge, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("shading", &P::shading, Presence::Optional, Omit::NullWhenUnset),
        field("borders", &P::borders, Presence::Optional, Omit::NullWhenUnset),
        field("valign", &P::valign, Presence::Optional, Omit::WhenUnset),
        field("margins", &P::margins, Presence::Optional, Omit::NullWhenUnset),
        field("textDirection", &P::textDirection, Presence::Defaulted, Omit::Never),
        field("textDirectionSet", &P::textDirectionSet, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("noWrap", &P::noWrap, Presence::Defaulted, Omit::Never),
        field("hideMark", &P::hideMark, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("fmtChange", &P::fmtChange, Presence::Optional, Omit::WhenUnset));
};

}
