#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"
#include "engines/dalilex-core/nouns/noun_lookup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

struct NounFormRequest {
    std::string state;   // "def", "indef", "idafa" or "suffixed"
    std::string suffix;  // bare pronoun suffix, or empty
    std::optional<std::string> number;
    std::optional<std::string> case_;
};

// The prefix, then the form's first letter doubled by a shadda before its own vowel.
[[nodiscard]] std::string join_with_shadda(std::string_view prefix, std::string_view form);

// Readings made rather than recognised: the word's noun entries declined in the requested state,
// with the article when definite, one reading per declined form the request admits.
[[nodiscard]] std::vector<WordAnalysis> noun_forms_for_state(const NounDataSet& data, std::string_view word,
                                                             const NounFormRequest& request, const NounLookupEngine& engine);

// The closed families the lexicon rows do not produce: compounds with إذ (حِينَئِذٍ) and the oath تَاللَّهِ,
// bare or after وَ and فَ.
[[nodiscard]] std::vector<WordAnalysis> rule_draft_readings(const NounDataSet& data, std::string_view word,
                                                            const NounLookupEngine& engine);

}
