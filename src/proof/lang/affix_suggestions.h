#pragma once

// Corrections for a misspelt word from a language's dictionary in memory, for Italian,
// Portuguese, Russian, Croatian, Polish and Czech. One design with language tables: case fixes, related-letter
// variants (accents, or Russian е/ё and other confusable letters), replacement pairs, a
// run-together word split in two, single-letter edits and, when those leave too few, the
// dictionary entries that share the most letter pairs with the word. Every candidate's words must
// be in the dictionary; cheapest first, in the typed word's capitalisation.

#include "proof/hunspell/affix_dictionary.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<std::string> italian_suggestions(const hunspell::AffixDictionary& dict,
                                                           std::string_view word, std::size_t limit);
[[nodiscard]] std::vector<std::string> suggest_portuguese(const hunspell::AffixDictionary& dict,
                                                          std::string_view word, std::size_t limit);
[[nodiscard]] std::vector<std::string> suggest_russian(const hunspell::AffixDictionary& dict, std::string_view word,
                                                       std::size_t limit);
[[nodiscard]] std::vector<std::string> suggest_polish(const hunspell::AffixDictionary& dict, std::string_view word,
                                                      std::size_t limit);
// Czech also tries the keys next to each letter, along the dictionary's keyboard rows.
[[nodiscard]] std::vector<std::string> suggest_czech(const hunspell::AffixDictionary& dict, std::string_view word,
                                                     std::size_t limit);
[[nodiscard]] std::vector<std::string> suggest_croatian(const hunspell::AffixDictionary& dict,
                                                        std::string_view word, std::size_t limit);

// The lower-case letter, folded to the first member of the first related-letter group holding it.
[[nodiscard]] char32_t fold_letter(const hunspell::AffixDictionary& dict, char32_t c);
// Е, ё, и, я and э are one class, о and а another, and so on for the letters Russian spelling
// confuses; other letters are their own class.
[[nodiscard]] char32_t russian_letter_class(char32_t c);
// Twice the editing distance, with a change within one letter class costing half a substitution;
// 5 once every path exceeds 4.
[[nodiscard]] unsigned weighted_distance(const hunspell::AffixDictionary& dict, std::u32string_view a,
                                         std::u32string_view b);

}
