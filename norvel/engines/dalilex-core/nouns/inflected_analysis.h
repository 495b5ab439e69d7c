#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"
#include "engines/dalilex-core/nouns/noun_lookup.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The pronoun suffix as written after a form: هُ after a fatha or damma, هِ after a kasra or a yeh.
[[nodiscard]] std::string vocalize_pronoun_suffix(std::string_view form, std::string_view suffix);

// A noun of running text read without the inflection table: every split into proclitics, stem and
// pronoun, every reading of the stem inflected in that context, kept where it spells the word and
// agrees with its marks. One analysis per distinct reading.
[[nodiscard]] std::vector<WordAnalysis> analyze_inflected_noun(const NounDataSet& data, std::string_view word,
                                                               const NounLookupEngine& engine);

}
