/*
 * Filters noun entries and words by their types, spelling and letters. The two entry filters
 * search the text built by combined_type_text for Arabic labels, so an entry is turned away by its
 * own types or by those of its pattern. The other functions stand alone, and the data set is only
 * read.
 */
#include "engines/dalilex-core/noun_methods/entry_filters.h"

#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/entry_lemma.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>

namespace calvera::dalilex::nouns {

namespace {

constexpr std::string_view kNisbaLabel = "منسوب";
constexpr std::string_view kDerivedLabels[] = {"اسم فاعل", "اسم مفعول", "صيغة مبالغة", kNisbaLabel};

// The raw ids stay in front, followed by a bar and a label for each id that has a row. An unknown
// id, or an index past the end of the table, adds nothing.
void append_with_labels(const NounDataSet& data, std::string_view ids, std::string& out)
{
    out += ids;
    for (const auto& id : split_list(ids)) {
        if (const auto found = data.type_index.find(id); found != data.type_index.end() && found->second < data.types.size()) {
            out += '|';
            out += json_field_str(data.types[found->second], "value_ar");
        }
    }
}

}

std::string combined_type_text(const NounDataSet& data, const Row& entry)
{
    std::string out;
    append_with_labels(data, json_field_str(entry, "type_ids"), out);
    // Written even when no pattern is found, and it keeps a label from matching across the two
    // lists.
    out += '|';
    if (const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id")))
        append_with_labels(data, json_field_str(*pattern, "type_ids"), out);
    return out;
}

bool entry_form_agrees(std::string_view target, const NounDataSet& data, const Row& entry)
{
    // Only the lemma is tidied here; the target is compared as given.
    return text::vocalized_forms_agree(target, text::tidy_vocalized_form(entry_vocalized_lemma(data, entry)));
}

bool is_base_noun_entry(const NounDataSet& data, const Row& entry)
{
    const std::string types = combined_type_text(data, entry);
    for (std::string_view label : kDerivedLabels) {
        // A substring search, so a label also counts when it is part of a longer one.
        if (types.find(label) != std::string::npos)
            return false;
    }
    return !lemma_has_article(entry);
}

bool is_non_nisba_entry(const std::vector<Row>& excluded, const NounDataSet& data, const Row& entry)
{
    // Rows are compared by their whole value, not by address, so copies of an entry are excluded
    // too.
    if (std::find(excluded.begin(), excluded.end(), entry) != excluded.end())
        return false;
    if (combined_type_text(data, entry).find(kNisbaLabel) != std::string::npos)
        return false;
    return !lemma_has_article(entry);
}

std::optional<Row> noun_type_summary(const NounDataSet& data, std::string_view type_id)
{
    const auto found = data.type_index.find(std::string(type_id));
    if (found == data.type_index.end() || found->second >= data.types.size())
        return std::nullopt;
    const Row& type = data.types[found->second];
    Row summary;
    for (std::string_view key : {"decidable_from", "source", "type_id"})
        summary.set(std::string(key), json::Value(std::string(json_field_str(type, key))));
    return summary;
}

bool letters_at_positions_match(std::size_t min_length, const std::map<std::size_t, char32_t>& required, std::string_view word)
{
    // The word must be strictly longer: a min_length of 3 needs at least four characters. Vowel
    // marks count as characters, both here and in the positions.
    if (text::to_chars(word).size() <= min_length)
        return false;
    if (required.empty())
        return true;
    // The required letters must be given in folded form, because only the word is folded.
    const std::u32string folded = text::to_chars(text::fold_hamza_seats(word));
    for (const auto& [position, letter] : required) {
        if (position >= folded.size() || folded[position] != letter)
            return false;
    }
    return true;
}

}
