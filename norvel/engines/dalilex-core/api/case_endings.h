#pragma once

#include "engines/dalilex-core/api/word_analysis.h"

#include <vector>

namespace calvera::dalilex {

// Each noun analysis becomes one analysis per case value it names, with its case ending located
// in the vocalised form and classed as letters, a mark or estimated; other analyses pass through.
[[nodiscard]] std::vector<WordAnalysis> analyze_word_api(std::vector<WordAnalysis> analyses);

}
