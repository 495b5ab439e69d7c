#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::dalilex::nouns {

struct NounMatch {
    std::string_view form;    // the vocalised form that matched
    std::string_view prefix;  // bare proclitics
    std::string_view suffix;  // bare pronoun suffix
    std::string_view number;
    std::optional<std::string> case_;
    std::string_view state;
};

// The reading of one match of a word with a noun entry: root, lemma, forms, pattern, gender,
// number, case, state and plural, with the evidence behind it in `extra`.
[[nodiscard]] WordAnalysis build_noun_analysis(const NounDataSet& data, const Row& entry, const NounMatch& match);

// A root with its hamza written on alef and a final alef maqsura as yeh, as roots are compared.
[[nodiscard]] std::string normalized_noun_root(std::string_view root);

}
