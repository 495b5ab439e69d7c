#pragma once

// The field tables of the records in paragraph.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/paragraph.h"
#include "doc/inline_object_fields.h"
#include "doc/props/props_fields.h"
#include "doc/section_fields.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::Run> {
    static constexpr std::string_view name = "Run";
    static constexpr auto fields = json::make_fields(
        // A byte count: its messages name an unsigned size.
        field<UsizeCodec>("len", &doc::Run::len, Presence::Required, Omit::Never),
        // Left out when every property is unset.
        field("props", &doc::Run::props, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// The stamp and auto_direction live only in memory. A paragraph read through this table was
// default-constructed, so it has a fresh stamp, and its runs are not taken as normal.
template <>
struct Record<doc::Paragraph> {
    using P = doc::Paragraph;
    static constexpr std::string_view name = "Paragraph";
    // props and mark are left out when every property is unset, objects when there are none.
    static constexpr auto fields = json::make_fields(
        field("text", &P::m_text, Presence::Required, Omit::Never),
        field("runs", &P::m_runs, Presence::Required, Omit::Never),
        field("props", &P::m_props, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("mark", &P::m_mark, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field<doc::ObjectListCodec>("objects", &P::m_objects, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("section", &P::m_section, Presence::Optional, Omit::WhenUnset));
};

}
