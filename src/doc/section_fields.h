/*
 * Tells the json code how to walk the section records. For each record type a Record
 * specialization gives a name and a compile-time list that pairs a key with a member pointer and,
 * in most tables, with two rules: one for a key missing on reading, one for leaving a value out on
 * writing. Nothing here runs by itself; generic code picks the specialization by type. An explicit
 * specialization must be seen before Record is first used for its type, so code that walks a
 * section includes this header first.
 */
#pragma once

// The field tables of the records in section.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/section.h"
#include "doc/props/prop_types_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// All members are Defaulted and never omitted: an object without any keys reads as the defaults,
// while writing puts out all four keys even when they still hold those defaults.
template <>
struct Record<doc::Columns> {
    using C = doc::Columns;
    static constexpr std::string_view name = "Columns";
    static constexpr auto fields = json::make_fields(
        field("count", &C::count, Presence::Defaulted, Omit::Never),
        field("space", &C::space, Presence::Defaulted, Omit::Never),
        field("separator", &C::separator, Presence::Defaulted, Omit::Never),
        field("widths", &C::widths, Presence::Defaulted, Omit::Never));
};

// The member primary goes under the key "default", a reserved word in C++ that no member can be
// named. The three slots are optional one by one, so a set may hold any mix of them.
template <>
struct Record<doc::HeaderSet> {
    using H = doc::HeaderSet;
    static constexpr std::string_view name = "HeaderSet";
    static constexpr auto fields = json::make_fields(
        field("default", &H::primary, Presence::Optional, Omit::NullWhenUnset),
        field("first", &H::first, Presence::Optional, Omit::NullWhenUnset),
        field("even", &H::even, Presence::Optional, Omit::NullWhenUnset));
};

// The name string differs from the C++ type name. The two are independent, so renaming the type
// does not call for a change to the string.
template <>
struct Record<doc::LineNumbers> {
    using L = doc::LineNumbers;
    static constexpr std::string_view name = "LineNumbering";
    static constexpr auto fields = json::make_fields(
        field("countBy", &L::countBy, Presence::Defaulted, Omit::Never),
        field("start", &L::start, Presence::Defaulted, Omit::Never),
        field("distance", &L::distance, Presence::Defaulted, Omit::Never),
        field("restart", &L::restart, Presence::Defaulted, Omit::Never));
};

// Whether there is a grid at all is decided by the optional docGrid entry of SectionProps. Once
// there is one, its three members are all written.
template <>
struct Record<doc::DocGrid> {
    using G = doc::DocGrid;
    static constexpr std::string_view name = "DocGrid";
    static constexpr auto fields = json::make_fields(
        field("type", &G::type, Presence::Defaulted, Omit::Never),
        field("linePitch", &G::linePitch, Presence::Defaulted, Omit::Never),
        field("charSpace", &G::charSpace, Presence::Defaulted, Omit::Never));
};

// These entries name no presence or omission rule and leave both to field(), unlike the other
// tables here.
template <>
struct Record<doc::NoteProps> {
    using N = doc::NoteProps;
    static constexpr std::string_view name = "NoteProps";
    static constexpr auto fields = json::make_fields(
        field("pos", &N::pos),
        field("numFmt", &N::numFmt),
        field("numStart", &N::numStart),
        field("numRestart", &N::numRestart));
};

// Code that walks this table cannot see a member without an entry, so two sections that differ
// only there would look the same to it. The six optional members do not treat unset alike:
// formProt and fmtChange use WhenUnset, the other four NullWhenUnset.
template <>
struct Record<doc::SectionProps> {
    using S = doc::SectionProps;
    static constexpr std::string_view name = "SectionProps";
    // No key is required: a missing one takes the new-document value. `textDirection` is left out
    // while horizontal and the note settings while all their fields are unset.
    static constexpr auto fields = json::make_fields(
        field("start", &S::start, Presence::Defaulted, Omit::Never),
        field("pageW", &S::pageW, Presence::Defaulted, Omit::Never),
        field("pageH", &S::pageH, Presence::Defaulted, Omit::Never),
        field("landscape", &S::landscape, Presence::Defaulted, Omit::Never),
        field("marginTop", &S::marginTop, Presence::Defaulted, Omit::Never),
        field("marginBottom", &S::marginBottom, Presence::Defaulted, Omit::Never),
        field("marginLeft", &S::marginLeft, Presence::Defaulted, Omit::Never),
        field("marginRight", &S::marginRight, Presence::Defaulted, Omit::Never),
        field("header", &S::header, Presence::Defaulted, Omit::Never),
        field("footer", &S::footer, Presence::Defaulted, Omit::Never),
        field("gutter", &S::gutter, Presence::Defaulted, Omit::Never),
        field("columns", &S::columns, Presence::Defaulted, Omit::Never),
        field("headers", &S::headers, Presence::Defaulted, Omit::Never),
        field("footers", &S::footers, Presence::Defaulted, Omit::Never),
        field("titlePage", &S::titlePage, Presence::Defaulted, Omit::Never),
        field("pageNumStart", &S::pageNumStart, Presence::Optional, Omit::NullWhenUnset),
        field("pageNumFormat", &S::pageNumFormat, Presence::Defaulted, Omit::Never),
        field("pageNumSet", &S::pageNumSet, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("lineNumbers", &S::lineNumbers, Presence::Optional, Omit::NullWhenUnset),
        field("valign", &S::valign, Presence::Defaulted, Omit::Never),
        field("formProt", &S::formProt, Presence::Optional, Omit::WhenUnset),
        field("pageBorders", &S::pageBorders, Presence::Optional, Omit::NullWhenUnset),
        field("pgOffsetFrom", &S::pgOffsetFrom, Presence::Defaulted, Omit::Never),
        field("pgDisplay", &S::pgDisplay, Presence::Defaulted, Omit::Never),
        field("pgZOrder", &S::pgZOrder, Presence::Defaulted, Omit::Never),
        field("rtl", &S::rtl, Presence::Defaulted, Omit::Never),
        field("textDirection", &S::textDirection, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("textDirectionSet", &S::textDirectionSet, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("fmtChange", &S::fmtChange, Presence::Optional, Omit::WhenUnset),
        field("docGrid", &S::docGrid, Presence::Optional, Omit::NullWhenUnset),
        field("footnotePr", &S::footnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endnotePr", &S::endnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

}

namespace calvera::doc {

// The table above has 32 entries. A change in the count stops the build here, so the number has to
// be changed by hand together with the fields.
static_assert(json::field_count<SectionProps>() == 32);

}
