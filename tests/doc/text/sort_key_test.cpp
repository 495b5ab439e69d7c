/*
 * Checks that texts with a leading number sort by its value and ahead of words, with the text
 * deciding between equal numbers.
 */
#include "doc/text/sort_key.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::doc {
namespace {

// Builds both keys anew for each comparison and keeps input order where the result is 0. The
// lambda copies the view, not its characters, so these must outlive the sort.
std::vector<std::string> sorted(std::vector<std::string> texts, std::optional<std::string_view> language = {})
{
    std::stable_sort(texts.begin(), texts.end(), [language](const std::string& a, const std::string& b) {
        return compare_text_sort_keys(text_sort_key(a, language), text_sort_key(b, language)) < 0;
    });
    return texts;
}

TEST(TextSortKey, LeadingNumbersComeFirstByValue)
{
    struct Case {
        std::vector<std::string> texts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"10 apples", "9 pears", "zebra", " 2 figs"}, {" 2 figs", "9 pears", "10 apples", "zebra"}},
        // A number longer than any integer still orders by size.
        {{"123456789012345678901234567890", "99"}, {"99", "123456789012345678901234567890"}},
        // Equal numbers fall back to the text.
        {{"2 b", "2 a", "02 c"}, {"02 c", "2 a", "2 b"}},
        {{"ياسمين", "برتقال", "تفاح"}, {"برتقال", "تفاح", "ياسمين"}},
        {{"b", "", "a"}, {"", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.front());
        EXPECT_EQ(sorted(c.texts), c.expected);
    }
    // The number has to lead the text: x1 has none, while the second text skips a no-break space
    // and a space, and its x ends the digits.
    EXPECT_FALSE(text_sort_key("x1", std::nullopt).number);
    EXPECT_EQ(text_sort_key("\u00a0 42x", std::nullopt).number, std::optional(42.0));
}

}
}
