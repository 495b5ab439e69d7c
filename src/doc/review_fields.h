/*
 * Binds JSON keys to the members of the tracked-change, comment and source records through
 * compile-time tables of member pointers. Each table entry also says whether the field is
 * defaulted or optional and when it is omitted. Code that walks a record by its table reaches just
 * the members listed here, so a new member needs an entry too.
 */
#pragma once

// The field tables of the records in review.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/review.h"
#include "json/field_table.h"

namespace calvera::json {

// These are explicit specialisations, so this header must be included before anything in the same
// source file instantiates Record for one of these types.
template <>
struct Record<doc::Revision> {
    using T = doc::Revision;
    static constexpr std::string_view name = "Revision";
    // The key is a string of its own: renaming a member leaves the JSON form unchanged, while
    // editing the string changes it. `kind` takes its names from Enum<RevisionKind> in review.h,
    // whose order must follow the enumerators.
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("author", &T::author, Presence::Defaulted, Omit::Never),
        field("date", &T::date, Presence::Defaulted, Omit::Never),
        field("move_name", &T::move_name, Presence::Optional, Omit::WhenUnset));
};

template <>
struct Record<doc::Comment> {
    using T = doc::Comment;
    static constexpr std::string_view name = "Comment";
    // `parent` is marked NullWhenUnset, unlike the other two optional fields, which are marked
    // WhenUnset. Keep that difference when editing: it belongs to the JSON form.
    static constexpr auto fields = json::make_fields(
        field("author", &T::author, Presence::Defaulted, Omit::Never),
        field("initials", &T::initials, Presence::Defaulted, Omit::Never),
        field("date", &T::date, Presence::Defaulted, Omit::Never),
        field("parent", &T::parent, Presence::Optional, Omit::NullWhenUnset),
        field("resolved", &T::resolved, Presence::Defaulted, Omit::Never),
        field("part", &T::part, Presence::Defaulted, Omit::Never),
        field("durableId", &T::durableId, Presence::Optional, Omit::WhenUnset),
        field("dateUtc", &T::dateUtc, Presence::Optional, Omit::WhenUnset));
};

template <>
struct Record<doc::Source> {
    using T = doc::Source;
    static constexpr std::string_view name = "Source";
    // No entry is optional, in line with the rule that unknown values are empty texts. `kind` is
    // plain text here, not an enum, so no list of names limits it.
    static constexpr auto fields = json::make_fields(
        field("tag", &T::tag, Presence::Defaulted, Omit::Never),
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("author", &T::author, Presence::Defaulted, Omit::Never),
        field("title", &T::title, Presence::Defaulted, Omit::Never),
        field("year", &T::year, Presence::Defaulted, Omit::Never),
        field("publisher", &T::publisher, Presence::Defaulted, Omit::Never),
        field("city", &T::city, Presence::Defaulted, Omit::Never),
        field("journal", &T::journal, Presence::Defaulted, Omit::Never),
        field("volume", &T::volume, Presence::Defaulted, Omit::Never),
        field("pages", &T::pages, Presence::Defaulted, Omit::Never),
        field("url", &T::url, Presence::Defaulted, Omit::Never),
        field("editor", &T::editor, Presence::Defaulted, Omit::Never),
        field("edition", &T::edition, Presence::Defaulted, Omit::Never),
        field("issue", &T::issue, Presence::Defaulted, Omit::Never),
        field("month", &T::month, Presence::Defaulted, Omit::Never),
        field("day", &T::day, Presence::Defaulted, Omit::Never),
        field("accessed", &T::accessed, Presence::Defaulted, Omit::Never),
        field("doi", &T::doi, Presence::Defaulted, Omit::Never));
};

}
