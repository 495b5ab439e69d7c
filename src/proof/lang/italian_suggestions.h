#pragma once

// Corrections for a misspelt Italian word from the in-memory Italian dictionary: case fixes,
// accent variants from the dictionary's related letters, its replacement pairs, run-together
// words split in two, single-letter edits and, when those leave too few, the dictionary entries
// that share the most letter pairs with the word. Cheapest first, in the word's capitalisation.

#include "proof/hunspell/affix_dictionary.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<std::string> italian_suggestions(const hunspell::AffixDictionary& dict,
                                                           std::string_view word, std::size_t limit);

// The lower-case letter, folded to the first member of the first related-letter group holding it.
[[nodiscard]] char32_t fold_letter(const hunspell::AffixDictionary& dict, char32_t c);
// Twice the editing distance, with a change of accent or case costing half a substitution; 5 once
// every path exceeds 4.
[[nodiscard]] unsigned weighted_distance(const hunspell::AffixDictionary& dict, std::u32string_view a,
                                         std::u32string_view b);

}
