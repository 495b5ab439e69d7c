#pragma once

// The field tables of the records in fragment_blocks.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/edit/fragment_blocks.h"
#include "doc/document_fields.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::Fragment> {
    using T = doc::Fragment;
    static constexpr std::string_view name = "Fragment";
    static constexpr auto fields = json::make_fields(
        field("blocks", &T::blocks, Presence::Required, Omit::Never),
        field("text_boxes", &T::text_boxes, Presence::Defaulted, Omit::Never));
};

}
