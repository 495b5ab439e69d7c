#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The readings of a word as an arabized noun: every inflected template of the arabize rows that
// the word's letters fit, once per admissible root and template id, with the form the row writes
// for that root checked against the word as typed.
[[nodiscard]] std::vector<WordAnalysis> arabize_readings(const NounDataSet& data, std::string_view word);

}
