#pragma once

// The field tables of the records in style.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/styles/style.h"
#include "doc/props/props_fields.h"
#include "doc/styles/table_style_fields.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::Style> {
    using S = doc::Style;
    static constexpr std::string_view name = "Style";
    // No key is required; `locked` and `default` are written only when true.
    static constexpr auto fields = json::make_fields(
        field("id", &S::id, Presence::Defaulted, Omit::Never),
        field("name", &S::name, Presence::Defaulted, Omit::Never),
        field("kind", &S::kind, Presence::Defaulted, Omit::Never),
        field("basedOn", &S::basedOn, Presence::Optional, Omit::NullWhenUnset),
        field("next", &S::next, Presence::Optional, Omit::NullWhenUnset),
        field("linked", &S::linked, Presence::Optional, Omit::NullWhenUnset),
        field("para", &S::para, Presence::Defaulted, Omit::Never),
        field("chr", &S::chr, Presence::Defaulted, Omit::Never),
        field("priority", &S::priority, Presence::Optional, Omit::NullWhenUnset),
        field("quick", &S::quick, Presence::Defaulted, Omit::Never),
        field("hidden", &S::hidden, Presence::Defaulted, Omit::Never),
        field("builtin", &S::builtin, Presence::Defaulted, Omit::Never),
        field("locked", &S::locked, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("default", &S::isDefault, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("table", &S::table, Presence::Optional, Omit::NullWhenUnset));
};

}

namespace calvera::doc {

static_assert(json::field_count<Style>() == 15);

}
