#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// Whether two writings can be the same word when choosing among homographs: same letters, shadda
// on the same letters, and the same vowels wherever both write vowels.
[[nodiscard]] bool clusters_agree_on_marks(const std::vector<text::LetterCluster>& a,
                                           const std::vector<text::LetterCluster>& b);
// A feminine nisba or abstract noun: three letters or more, ending in yeh with shadda, teh marbuta.
[[nodiscard]] bool ends_in_ya_shadda_ta_marbuta(std::string_view form);

// The reading's evidence tier, or 2.0 for one that has none.
[[nodiscard]] double evidence_tier_or_two(const WordAnalysis& reading);

}
