#pragma once

// The field tables of the records in style_sheet.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/styles/style_sheet.h"
#include "doc/props/props_fields.h"
#include "doc/styles/style_fields.h"
#include "json/field_table.h"

namespace calvera::json {

template <>
struct Record<doc::StyleSheet> {
    using S = doc::StyleSheet;
    static constexpr std::string_view name = "StyleSheet";
    // A missing key takes the value of the built-in sheet, not of a default-constructed one.
    static constexpr auto fields = json::make_fields(
        field("defaultChr", &S::defaultChr, Presence::Defaulted, Omit::Never),
        field("defaultPara", &S::defaultPara, Presence::Defaulted, Omit::Never),
        field("defaultParaPresent", &S::defaultParaPresent, Presence::Defaulted, Omit::Never),
        field("styles", &S::styles, Presence::Defaulted, Omit::Never),
        field("latentStyles", &S::latentStyles, Presence::Optional, Omit::WhenUnset));
    // Compiled with the sheet's readers, in the JSON form's module.
    static void fill_absent(doc::StyleSheet& sheet, const bool* given);
};

}

namespace calvera::doc {

static_assert(json::field_count<StyleSheet>() == 5);

}
