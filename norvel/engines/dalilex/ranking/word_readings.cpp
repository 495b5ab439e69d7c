/*
 * Gathers the readings of one written word from the closed lists and, when a noun data set is
 * given, from the noun lexicon, and sorts them by tier and then by sub-rank. The cells built for a
 * noun carry the "noun_types" and "pattern_id" that new_ranked_reading uses to choose the fine
 * part of speech.
 */
#include "engines/dalilex/ranking/word_readings.h"

#include "engines/dalilex/ranking/closed_class.h"

#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>

namespace calvera::dalilex::ranking {

namespace {

// Empty pieces are dropped, so an empty text gives an empty array and no noun_types rule can match
// it.
json::Value split_types(std::string_view types)
{
    json::Value out = json::Value::array();
    std::size_t start = 0;
    while (start <= types.size()) {
        auto bar = types.find('|', start);
        if (bar == std::string_view::npos)
            bar = types.size();
        if (bar > start)
            out.push(types.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

}

std::vector<RankedReading> rank_word_readings(const RankingResources& resources, const nouns::NounDataSet* nouns,
                                              std::string_view word)
{
    auto out = ranked_closed_class_readings(resources, word);
    if (nouns) {
        for (const auto& reading : nouns::noun_readings(*nouns, word)) {
            if (reading.entry >= nouns->entries.size())
                continue;
            const Row& entry = nouns->entries[reading.entry];
            json::Value cells = json::Value::object({
                {"pos", "noun"},
                {"lemma", json_field_str(entry, "lemma_vocalized")},
                {"root", json_field_str(entry, "root")},
                {"pattern_id", json_field_str(entry, "pattern_id")},
                {"noun_types", split_types(json_field_str(entry, "type_ids"))},
                {"prefix", reading.prefix},
                {"number", reading.number},
                {"vocalized", reading.form},
                {"source", json_field_str(entry, "source")},
            });
            // Counted in characters, not bytes: a basic Arabic letter takes two bytes in UTF-8 and
            // would weigh double.
            const std::size_t prefix_chars = text::to_chars(reading.prefix).size();
            out.push_back(new_ranked_reading("noun", "held_lexical", prefix_chars, std::move(cells)));
        }
    }
    // Stable, so readings equal in both ranks keep the order they were added in.
    std::stable_sort(out.begin(), out.end(), [](const RankedReading& a, const RankedReading& b) {
        return a.tier_rank != b.tier_rank ? a.tier_rank < b.tier_rank : a.sub_rank < b.sub_rank;
    });
    return out;
}

}
