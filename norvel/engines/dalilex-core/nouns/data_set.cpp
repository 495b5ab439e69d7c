/*
 * Gives the noun engine its shared ways of reading table data: finding a pattern row, turning
 * cells into text, and filtering or splitting lists. Bad or missing input leads to a neutral
 * result, such as null, empty text or zero, rather than an error. The nisba rules are built on the
 * cell reader, so a number and its text form are read alike.
 */
#include "engines/dalilex-core/nouns/data_set.h"

#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::dalilex::nouns {

// The result points into data.patterns and stays valid only while that vector is unchanged. A
// position past its end gives null instead of an out-of-range read.
const Row* find_pattern(const NounDataSet& data, std::string_view pattern_id)
{
    if (data.pattern_index.empty())
        return nullptr;
    const auto found = data.pattern_index.find(std::string(pattern_id));
    if (found == data.pattern_index.end() || found->second >= data.patterns.size())
        return nullptr;
    return &data.patterns[found->second];
}

std::string json_text_field(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    std::string text;
    if (!v)
        return text;
    if (v->is_string())
        text = std::string(v->str());
    else if (v->is_u64())
        text = std::to_string(v->u64());
    else if (v->is_i64())
        text = std::to_string(v->i64());
    else if (v->is_f64())
        text = json::Value(v->f64()).to_compact();
    return text == "-" ? std::string() : text;
}

namespace {

// Reads a plain decimal with an optional plus: "+3" gives 3, while "-1", "3a", an empty text and
// an overflowing number all give 0.
std::size_t parse_min_base_len(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

}

// Appends to the list without clearing it. The values are given by position, so they must follow
// the field order of NisbaBaseRule.
void nisba_base_rules_from_rows(const std::vector<Row>& rows, std::vector<NisbaBaseRule>& rules)
{
    for (const auto& row : rows) {
        rules.push_back({json_text_field(row, "id"), json_text_field(row, "kind"), json_text_field(row, "base_tail"),
                         json_text_field(row, "nisba_tail"), json_text_field(row, "insert_vocalized"),
                         parse_min_base_len(json_text_field(row, "min_base_len"))});
    }
}

// Table order is kept, and an empty list of names keeps no row.
std::vector<Row> keep_rows_of_sources(const std::vector<Row>& rows, const std::vector<std::string>& sources)
{
    std::vector<Row> out;
    for (const auto& row : rows) {
        const auto source = json_field_str(row, "source");
        if (std::find(sources.begin(), sources.end(), source) != sources.end())
            out.push_back(row);
    }
    return out;
}

std::vector<std::string> split_list(std::string_view text)
{
    // The text "a||b" gives three pieces, and an empty text gives one empty piece, not an empty
    // list, so callers have to skip empty pieces themselves.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        out.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return out;
}

}
