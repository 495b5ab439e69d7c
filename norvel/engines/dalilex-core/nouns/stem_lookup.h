#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The spellings under which a bare stem of running text is looked up: without a dual or sound
// plural ending, with its open teh written as teh marbuta, with its final weak letter as the
// lexicon writes it. In byte order, which is the order the lookups visit them in.
[[nodiscard]] std::set<std::string> stem_spelling_variants(std::string_view stem);

// Entries of a noun the lexicon does not list: each productive pattern that the bare variant fits
// with a known root.
[[nodiscard]] std::vector<Row> productive_pattern_fills(const NounDataSet& data, std::string_view variant);

// The bare singulars of which a bare word may be the plural under one rule template.
[[nodiscard]] std::vector<std::string> rule_template_singulars(const NounDataSet& data,
                                                               const PluralTemplateCandidate& candidate,
                                                               std::string_view word);

}
