/*
 * Maps the members of the list records to named fields through specializations of Record, one per
 * struct, each pairing a key string with a member pointer. Level, AbstractNum and Num are the
 * elements of the vectors below Numbering, so their tables serve the nested values. A
 * specialization must be declared before its first use, so code that walks these records has to
 * include this header first.
 */
#pragma once

// The field tables of the records in numbering.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/lists/numbering.h"
#include "doc/props/prop_types_fields.h"
#include "doc/props/props_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// A member added to the struct must be added here as well; the struct's defaulted operator== picks
// it up by itself, but this table does not. The members that can be unset are marked Optional, the
// rest Defaulted.
template <>
struct Record<doc::Level> {
    using T = doc::Level;
    static constexpr std::string_view name = "Level";
    static constexpr auto fields = json::make_fields(
        field("start", &T::start, Presence::Defaulted, Omit::Never),
        field("format", &T::format, Presence::Defaulted, Omit::Never),
        field("text", &T::text, Presence::Defaulted, Omit::Never),
        field("align", &T::align, Presence::Defaulted, Omit::Never),
        field("indent", &T::indent, Presence::Defaulted, Omit::Never),
        field("hanging", &T::hanging, Presence::Defaulted, Omit::Never),
        field("suffix", &T::suffix, Presence::Defaulted, Omit::Never),
        field("chr", &T::chr, Presence::Defaulted, Omit::Never),
        field("restart", &T::restart, Presence::Defaulted, Omit::Never),
        field("restartAfter", &T::restartAfter, Presence::Optional, Omit::WhenUnset),
        field("tab", &T::tab, Presence::Optional, Omit::WhenUnset),
        field("legal", &T::legal, Presence::Defaulted, Omit::Never),
        field("style", &T::style, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<doc::AbstractNum> {
    using T = doc::AbstractNum;
    static constexpr std::string_view name = "AbstractNum";
    // The key is separate from the member name: renaming the member breaks the build here, while
    // changing the string changes the key without a compile error.
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Defaulted, Omit::Never),
        field("name", &T::name, Presence::Optional, Omit::NullWhenUnset),
        field("levels", &T::levels, Presence::Defaulted, Omit::Never),
        field("nsid", &T::nsid, Presence::Optional, Omit::WhenUnset),
        field("tmpl", &T::tmpl, Presence::Optional, Omit::WhenUnset),
        field("multi_level_type", &T::multi_level_type, Presence::Optional, Omit::WhenUnset));
};

template <>
struct Record<doc::Num> {
    using T = doc::Num;
    static constexpr std::string_view name = "Num";
    // The two override lists differ in their omit rule, so they are not interchangeable when
    // empty.
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Defaulted, Omit::Never),
        field("abstractId", &T::abstractId, Presence::Defaulted, Omit::Never),
        field("startOverrides", &T::startOverrides, Presence::Defaulted, Omit::Never),
        field("levelOverrides", &T::levelOverrides, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

template <>
struct Record<doc::Numbering> {
    using T = doc::Numbering;
    static constexpr std::string_view name = "Numbering";
    static constexpr auto fields = json::make_fields(
        field("abstracts", &T::abstracts, Presence::Defaulted, Omit::Never),
        field("nums", &T::nums, Presence::Defaulted, Omit::Never));
};

}
