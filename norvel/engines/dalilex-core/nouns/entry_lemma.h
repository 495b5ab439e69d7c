#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <string>

namespace calvera::dalilex::nouns {

// "diptote", the entry's own "_declension", its pattern's "takes_tanween", or "triptote".
[[nodiscard]] std::string declension_label(const NounDataSet& data, const Row& entry);
// The vocalised lemma to show and compare: the loader's "_vocalized" when present, else the
// pattern filled with the root when it agrees with the stored lemma, else the stored lemma.
[[nodiscard]] std::string entry_vocalized_lemma(const NounDataSet& data, const Row& entry);

}
