#pragma once

#include "json/field_table.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::doc {

// The sort key of a text: primary weights for letters, secondary weights for accents, and the
// normalised text as the last resort. Keys compare member by member in declaration order, each
// list element by element with a prefix first, the text byte by byte; callers that sort keep
// the input order of equal keys.
struct CollationKey {
    std::vector<std::uint32_t> primaries;
    std::vector<std::uint16_t> secondaries;  // one per primary
    std::string text;                        // lower-cased and composed

    friend bool operator==(const CollationKey&, const CollationKey&) = default;
    friend std::strong_ordering operator<=>(const CollationKey&, const CollationKey&) = default;
};

// A letter, digraph or trigraph that a language sorts as a letter of its own, after `base`.
struct TailoringEntry {
    std::string_view pattern;  // lower-case, composed UTF-8
    char base = 'a';           // the ASCII letter it follows
    std::uint8_t rank = 1;     // 1 to 4: its place among the letters after `base`
    std::uint16_t secondary = 0;

    friend bool operator==(const TailoringEntry&, const TailoringEntry&) = default;
};

// Never fails; a text that is not valid UTF-8 is keyed as its lossy decoding.
[[nodiscard]] CollationKey collation_key(std::string_view text, std::optional<std::string_view> language = std::nullopt);

// The heading letter of an index group for the text (upper case, possibly more than one
// character for a tailored digraph), or none for an empty or blank text.
[[nodiscard]] std::optional<std::string> index_letter(std::string_view text,
                                                      std::optional<std::string_view> language = std::nullopt);

// "pl" for "pl-PL", " PL " or "pl_PL"; empty for no tag.
[[nodiscard]] std::string primary_language_subtag(std::optional<std::string_view> language);

// The tailoring of the tag's primary subtag; empty for every language without one, and for any
// subtag that is not exactly two ASCII letters.
[[nodiscard]] std::span<const TailoringEntry> language_tailoring(std::optional<std::string_view> language);

// The lower-cased text with each plain ASCII letter and one following combining mark of the
// fixed pair table composed into one letter.
[[nodiscard]] std::string normalize_for_collation(std::string_view text);

}

template <>
struct calvera::json::Record<calvera::doc::CollationKey> {
    using T = calvera::doc::CollationKey;
    static constexpr std::string_view name = "CollationKey";
    static constexpr auto fields = json::make_fields(
        json::field("primaries", &T::primaries, Presence::Required, Omit::Never),
        json::field("secondaries", &T::secondaries, Presence::Required, Omit::Never),
        json::field("text", &T::text, Presence::Required, Omit::Never));
};
