#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// "lemma_bare", "lemma_vocalized", "root" and "pattern_id" of a verbal noun joined by U+001F.
[[nodiscard]] std::string masdar_key(const Row& entry);

// Whether a nisba reading is to be left out of a word's readings: it repeats an abstract noun
// reading already collected, or a listed verbal noun of the same letters and compatible vowels
// covers the word. In the second case the held nisba is recorded under (word, verbal noun), so
// the verbal noun can show the nisba it stands for.
[[nodiscard]] bool hold_nisba_for_masdar(const NounDataSet& data, const Row& candidate, const std::vector<Row>& readings,
                                         std::string_view word);

// Among nouns spelt alike, the one whose vowels are to be trusted for `entry`: a better-vocalised,
// well-formed homograph that keeps every mark of the entry, or the entry itself.
[[nodiscard]] const Row& vowel_source_homograph(const NounDataSet& data, const Row& entry,
                                                const std::vector<std::size_t>& homographs,
                                                const std::function<std::string(const Row&)>& form_of);

struct HeldNisbaChoice {
    std::string nisba_base;
    std::string nisba_rule;
    friend bool operator==(const HeldNisbaChoice&, const HeldNisbaChoice&) = default;
};
// The nisba a verbal noun holds back. `analyse` runs the noun analysis of a form, which records
// the held nisbas; its result is not used here.
[[nodiscard]] std::optional<HeldNisbaChoice> held_nisba_of(const NounDataSet& data, const Row& entry,
                                                           const std::function<void(std::string_view form)>& analyse);

// Drops doubtful abstract-noun readings (مصدر صناعي) from `readings` when better readings exist
// among them and `others`. `score_of` ranks a reading: lower is better.
void prune_abstract_nisba_readings(const NounDataSet& data, std::vector<WordAnalysis>& readings,
                                   const std::vector<WordAnalysis>& others,
                                   const std::function<double(const WordAnalysis&)>& score_of);

}
