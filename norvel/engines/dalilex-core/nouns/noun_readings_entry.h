#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"
#include "engines/dalilex-core/nouns/noun_lookup.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

using StemLookup = std::function<std::vector<Row>(std::string_view stem)>;

// A noun of running text read with the inflection table: every split into proclitics, stem and
// pronoun, the stem's entries (named by `stem_lookup`) declined in the split's state, kept where the
// declined form spells the word and agrees with its marks. One reading per distinct key.
[[nodiscard]] std::vector<WordAnalysis> analyze_noun_readings_by_table(const NounDataSet& data, std::string_view word,
                                                                       const StemLookup& stem_lookup);

// When some reading is an abstract noun made from a nisba, orders the readings by evidence tier
// and drops the doubtful abstract readings against the engine's other analyses of the word.
void confirm_abstract_nisba(const NounDataSet& data, std::vector<WordAnalysis>& readings, std::string_view word,
                            const NounLookupEngine& engine);

// The base noun and nisba rule of a lexicon noun in -iyya (حُرِّيَّة from حُرّ), or nothing.
struct AbstractBase {
    std::string base;
    std::string rule;
};
[[nodiscard]] std::optional<AbstractBase> abstract_base_of_entry(const NounDataSet& data, const Row& entry,
                                                                 const NounLookupEngine& engine);
// Gives the plain lexicon nouns in -iyya among the readings their abstract base and its rule.
void annotate_abstract_bases(const NounDataSet& data, std::vector<WordAnalysis>& readings, const NounLookupEngine& engine);

// Every way the word can be read as a noun: arabized templates in arabize mode; otherwise the
// table-driven analysis (or the table-free one when the table has no sound indefinite singular),
// the rule-draft families, and the abstract-nisba confirmation.
[[nodiscard]] std::vector<WordAnalysis> noun_readings_of_word(const NounDataSet& data, std::string_view word,
                                                              const NounLookupEngine& engine);

}
