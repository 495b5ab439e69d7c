/*
 * Builds a sort key from a text's leading digits and its collation key, and compares two such
 * keys.
 */
#include "doc/text/sort_key.h"

#include "base/utf8.h"

namespace calvera::doc {

TextSortKey text_sort_key(std::string_view text, std::optional<std::string_view> language)
{
    TextSortKey key;
    const auto trimmed = base::trim_whitespace(text);
    std::size_t digits = 0;
    while (digits < trimmed.size() && trimmed[digits] >= '0' && trimmed[digits] <= '9')
        ++digits;
    if (digits > 0) {
        double value = 0;
        for (std::size_t i = 0; i < digits; ++i)
            value = value * 10 + (trimmed[i] - '0');
        key.number = value;
    }
    // The whole text goes in, digits included, so "7 a" and "7 b", equal at 7, are still told
    // apart here.
    key.collation = collation_key(text, language);
    return key;
}

std::strong_ordering compare_text_sort_keys(const TextSortKey& a, const TextSortKey& b)
{
    if (a.number.has_value() != b.number.has_value())
        return a.number ? std::strong_ordering::less : std::strong_ordering::greater;
    // A digit run too large for a double becomes infinity; two of those compare equal and fall
    // through to collation.
    if (a.number && *a.number != *b.number)
        return *a.number < *b.number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.collation <=> b.collation;
}

}
