#pragma once

// The sort key of a paragraph's text, shared by every command that sorts text: texts that begin
// with a number come first, in the order of their numbers, and then everything by collation.

#include "doc/text/collation.h"

#include <compare>
#include <optional>
#include <string_view>

namespace calvera::doc {

struct TextSortKey {
    // The ASCII digits that begin the text after its leading white space; none without them.
    // Kept as a double so that digit runs too long for an integer still order by size.
    std::optional<double> number;
    CollationKey collation;

    friend bool operator==(const TextSortKey&, const TextSortKey&) = default;
};

[[nodiscard]] TextSortKey text_sort_key(std::string_view text, std::optional<std::string_view> language);
// Numbered keys first, by value, then the collation keys part by part.
[[nodiscard]] std::strong_ordering compare_text_sort_keys(const TextSortKey& a, const TextSortKey& b);

}
