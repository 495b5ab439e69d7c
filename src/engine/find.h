#pragma once

// The find and replace engine behind Find, Find Next and Previous, Replace, Replace All and the
// match highlighter. It keeps no state of its own: the texts and option flags live in the session's
// FindState, from which it builds one regular-expression pattern (wildcards, caret codes and the
// "ignore" options translated into pattern syntax) and searches one story paragraph by paragraph.
//
// Text is searched as the model holds it: every inline object (pictures, fields, and the invisible
// bookmark, comment and control markers) stands as one U+FFFC, text deleted under change tracking
// is left out and splits the text, and paragraph marks and section breaks are one control
// character each (U+000D, U+001D) when the pattern asks for them.

#include "doc/document.h"
#include "engine/command_error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxFindChars = 1024;
inline constexpr std::size_t kMaxFindMatches = 100000;
inline constexpr std::uint32_t kMaxWildcardCount = 1000;

// Each flag is set by the command parameter of the same key when it is a JSON boolean, and keeps
// its last value otherwise.
struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool matchPrefix = false;
    bool matchSuffix = false;
    bool ignorePunct = false;
    bool ignoreSpace = false;
    bool wildcards = false;
    bool regex = false;
    bool special = true;      // caret codes (^p, ^t, ^# ...) in both texts
    bool looseArabic = true;  // letter variants and digit forms match, marks and tatweel are skipped

    friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

struct FindRange {
    doc::Pos start;
    doc::Pos end;

    friend bool operator==(const FindRange&, const FindRange&) = default;
};

// The body's matches as of a revision of the session, for the highlighter.
struct FindHighlights {
    std::uint64_t revision = 0;
    std::vector<FindRange> matches;
};

struct FindState {
    std::string text;  // Find what
    std::string with;  // Replace with
    FindOptions options;
    bool highlight = false;
    std::vector<FindRange> matches;  // of the last Find, Advanced Find, Find Next or Previous
    std::size_t current = 0;
    std::optional<FindHighlights> highlight_cache;
};

struct SearchPattern {
    std::string pattern;
    bool case_insensitive = false;
    // The Find-what text asks for a paragraph mark or section break: consecutive paragraphs of one
    // block list are searched as one text.
    bool spans_paragraphs = false;

    friend bool operator==(const SearchPattern&, const SearchPattern&) = default;
};

struct ReplacePiece {
    enum class Kind : std::uint8_t { Literal, WholeMatch, Group, ClipboardText };
    Kind kind = Kind::Literal;
    std::string text;     // Literal
    unsigned group = 0;   // Group, 1 to 9

    friend bool operator==(const ReplacePiece&, const ReplacePiece&) = default;
};

struct FindMatch {
    doc::Pos start;
    doc::Pos end;
    std::optional<std::string> replacement;  // only when replacements were asked for, expanded
};

// The error text is a user's sentence ("a [ needs a closing ]").
[[nodiscard]] tl::expected<SearchPattern, std::string> build_search_pattern(std::string_view text,
                                                                           const FindOptions& options);
[[nodiscard]] std::vector<ReplacePiece> parse_replace_template(std::string_view with, const FindOptions& options);
// `group` gives the text of capture group n of the match, or none when the group does not exist or
// took no part.
using GroupLookup = std::function<std::optional<std::string_view>(unsigned)>;
[[nodiscard]] std::string expand_replacement(const std::vector<ReplacePiece>& pieces, std::string_view matched,
                                             const GroupLookup& group, std::string_view clipboard);

// The matches of the session's find state in the story, in document order, at most
// kMaxFindMatches. Pattern errors are BadParams. Changes nothing.
[[nodiscard]] Result<std::vector<FindMatch>> collect_matches(const Session& session, doc::StoryRef story,
                                                             bool with_replacements);

// The body's matches for the view to highlight, recomputed only when the document changed since
// the last call; empty while highlighting is off or the pattern is bad.
[[nodiscard]] const std::vector<FindRange>& find_highlights(Session& session);

}
