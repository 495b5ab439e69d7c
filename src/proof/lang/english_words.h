#pragma once

// The built-in English spelling layer: what decides English words when the Hunspell program cannot
// (not installed, no dictionary, or failed). The word list is the system's English word list,
// carried inside the program, lower-cased and sorted on first use; inflection and prefix rules
// extend it to forms it does not list.

#include <span>
#include <string>
#include <string_view>

namespace calvera::proof {

// Lower-case words in ascending byte order, without duplicates.
[[nodiscard]] std::span<const std::string> english_word_list();
// Exact bytes: callers pass the lower-cased word.
[[nodiscard]] bool english_word_listed(std::string_view word);
// The word list, the common words and the personal and ignored words; then each inflection rule
// ("-'s", "-s", "-es", "-ies", "-ed", "-ied", "-ing", "-ly", "-ily", "-er", "-est", "-ness", with a
// doubled final consonant before "-ed", "-er", "-ing" and "-est") and each of the prefixes "un",
// "re", "non", "pre", "over", "under", "co" and "mis" against the word list. `word` is lower case.
[[nodiscard]] bool english_word_known(std::string_view word);
// A word of running text as the built-in layer judges it: trimmed to its letters, digits and
// apostrophes; words in other scripts pass; lower-cased, with U+2019 read as an apostrophe; a
// hyphenated word passes when each of its pieces does.
[[nodiscard]] bool english_builtin_word_ok(std::string_view word);

}
