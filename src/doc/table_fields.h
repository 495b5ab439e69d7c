#pragma once

// The field tables of the records in table.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/table.h"
#include "doc/content_control_fields.h"
#include "doc/props/table_props_fields.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::Cell> {
    using T = doc::Cell;
    static constexpr std::string_view name = "Cell";
    static constexpr auto fields = json::make_fields(
        field("props", &T::props, Presence::Defaulted, Omit::Never),
        field("blocks", &T::blocks, Presence::Required, Omit::Never),
        field("controls", &T::controls, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Row> {
    using T = doc::Row;
    static constexpr std::string_view name = "Row";
    static constexpr auto fields = json::make_fields(
        field("props", &T::props, Presence::Defaulted, Omit::Never),
        field("cells", &T::cells, Presence::Required, Omit::Never),
        field("controls", &T::controls, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Table> {
    using T = doc::Table;
    static constexpr std::string_view name = "Table";
    static constexpr auto fields = json::make_fields(
        field("props", &T::props, Presence::Defaulted, Omit::Never),
        field("grid", &T::grid, Presence::Required, Omit::Never),
        field("rows", &T::rows, Presence::Required, Omit::Never),
        field("controls", &T::controls, Presence::Defaulted, Omit::Never));
};

}
