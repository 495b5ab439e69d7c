/*
 * Ties the members of the border and tracked-change records to their JSON keys, each with a rule
 * for its presence and one for its omission. The tables are compile-time constants found by record
 * type, so generic code can walk a record without naming its members.
 */
#pragma once

// The field tables of the records in prop_types.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/props/prop_types.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::Border> {
    static constexpr std::string_view name = "Border";
    // The colour goes through its own codec, so pure red is written as [255, 0, 0].
    static constexpr auto fields = json::make_fields(
        field("style", &doc::Border::style, Presence::Defaulted, Omit::Never),
        field("width", &doc::Border::width, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("color", &doc::Border::color, Presence::Optional, Omit::NullWhenUnset),
        field("space", &doc::Border::space, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Borders> {
    static constexpr std::string_view name = "Borders";
    // The order of the entries is the JSON key order, so moving one changes the written form.
    static constexpr auto fields = json::make_fields(
        field("top", &doc::Borders::top, Presence::Optional, Omit::NullWhenUnset),
        field("left", &doc::Borders::left, Presence::Optional, Omit::NullWhenUnset),
        field("bottom", &doc::Borders::bottom, Presence::Optional, Omit::NullWhenUnset),
        field("right", &doc::Borders::right, Presence::Optional, Omit::NullWhenUnset),
        field("between", &doc::Borders::between, Presence::Optional, Omit::NullWhenUnset),
        field("inside_v", &doc::Borders::inside_v, Presence::Optional, Omit::NullWhenUnset));
};

// One template serves every kind of record that tracks changes. `old` is a whole record that may
// hold another change, so a walk can come back to this table once for each link in the chain.
template <typename Props>
struct Record<doc::PropChange<Props>> {
    static constexpr std::string_view name = "PropChange";
    static constexpr auto fields = json::make_fields(
        field("rev", &doc::PropChange<Props>::rev, Presence::Required, Omit::Never),
        field("old", &doc::PropChange<Props>::old, Presence::Required, Omit::Never));
};

}
