#pragma once

#include "engines/dalilex/ranking/resources.h"
#include "engines/dalilex/ranking/tiers.h"

#include "engines/dalilex-core/nouns/data_set.h"

#include <string_view>
#include <vector>

namespace calvera::dalilex::ranking {

// Everything the closed lists and the noun lexicon know of a written word, best tier first: closed
// words (with their clitics and pronouns) in "held_closed", lexicon nouns in "held_lexical"; within a
// tier the reading with fewer affixes comes first. Without a noun data set only closed words count.
[[nodiscard]] std::vector<RankedReading> rank_word_readings(const RankingResources& resources,
                                                            const nouns::NounDataSet* nouns, std::string_view word);

}
