#pragma once

// The order of Hunspell's English suggestions: the fewest edits first, then the most plausible
// typo, then Hunspell's own order. Suggestions too far from the word are dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::hunspell {

// Optimal string alignment distance over code points: insertions, deletions, substitutions and
// swaps of neighbours, each costing one.
[[nodiscard]] std::size_t osa_distance(std::u32string_view a, std::u32string_view b);
// How plausible the typo is that turns `candidate` into `word`, on a QWERTY keyboard: 0 a doubled
// letter, 1 swapped neighbours, 2 a missing letter, 3 a neighbouring key, 4 anything else.
[[nodiscard]] int english_typo_class(std::u32string_view word, std::u32string_view candidate);
// At most 16 distinct suggestions, as Hunspell wrote them.
[[nodiscard]] std::vector<std::string> rank_english_suggestions(std::string_view word,
                                                                const std::vector<std::string>& suggestions);

}
