/*
 * Letter tests and cuts that decode UTF-8 first, so that sizes and positions count characters; an
 * Arabic letter takes two bytes.
 */
#include "engines/dalilex/analysis/letters.h"

#include "engines/dalilex-core/text/arabic_text.h"

namespace calvera::dalilex::analysis {

std::string without_last_chars(std::string_view text, std::size_t count)
{
    const std::size_t n = text::to_chars(text).size();
    // The short case is split off because n - count is unsigned and would wrap around.
    return n <= count ? std::string() : text::char_substring(text, 0, n - count);
}

bool is_weak_final_quadriliteral(const std::vector<Row>& rows, std::size_t position)
{
    const std::u32string root = text::to_chars(json_field_str(rows[position], "root"));
    return root.size() == 4 && (root[3] == U'\u0627' || root[3] == U'\u0649' || root[3] == U'\u064A');
}

bool is_root_slot_digit(char32_t c) { return c >= U'1' && c <= U'5'; }

bool ends_with_waw_or_ya(std::string_view text)
{
    const std::u32string chars = text::to_chars(text);
    // The last character itself must be the letter, so a trailing vowel mark makes this false.
    return !chars.empty() && (chars.back() == U'\u0648' || chars.back() == U'\u064A');
}

}
