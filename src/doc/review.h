#pragma once

// The records that stand beside the text: tracked changes, comments and bibliography sources. The
// document holds them in `revisions` (marks refer to a revision by its index there), `comments`
// (keyed by comment id, ascending) and `sources`. The property-change records that point at a
// revision (PropChange, NumChange) live with the property records.

#include "base/opt_str.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace calvera::doc {

using base::OptStr;

enum class RevisionKind : std::uint8_t { Insert, Delete, Format };

// Who made a tracked change and when. Several marks may share one record.
struct Revision {
    RevisionKind kind = RevisionKind::Insert;
    std::string author;
    // As stored; the model does not parse it. Changes made in the editor carry UTC as
    // "YYYY-MM-DDTHH:MM:SSZ".
    std::string date;
    // Set on both halves of a move: the insert where the text went, the delete where it came from.
    OptStr move_name;

    friend bool operator==(const Revision&, const Revision&) = default;
};

// A comment and its place in a thread; its text is the comment story `part`.
struct Comment {
    std::string author;
    std::string initials;
    std::string date;
    std::optional<std::uint32_t> parent;  // the comment this one answers; none opens a thread
    bool resolved = false;
    std::uint32_t part = 0;  // story id
    OptStr durableId;
    OptStr dateUtc;

    friend bool operator==(const Comment&, const Comment&) = default;
};

// One bibliography entry, addressed by `tag`. Unknown values are empty texts, never absent.
struct Source {
    std::string tag;
    std::string kind;  // a bibliography source type of the DOCX format, such as "Book" or "JournalArticle"
    std::string author;
    std::string title;
    std::string year;
    std::string publisher;
    std::string city;
    std::string journal;  // the containing work: book, journal, periodical, conference or web site
    std::string volume;
    std::string pages;
    std::string url;
    std::string editor;
    std::string edition;
    std::string issue;
    std::string month;
    std::string day;
    std::string accessed;
    std::string doi;

    friend bool operator==(const Source&, const Source&) = default;
};

}

namespace calvera::json {

template <>
struct Enum<doc::RevisionKind> {
    static constexpr std::array<std::string_view, 3> names = {"insert", "delete", "format"};
};

}
