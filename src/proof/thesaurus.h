#pragma once

// The built-in thesaurus: words of like meaning for English and Arabic words, from sets kept in
// the program's own data. A word finds the other words of every set it belongs to.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// The words of like meaning for `word`, each once, in the data's order; none for a word the
// thesaurus does not know. English matches ignoring case and the answer follows the word's case
// (capitalised or all capitals); Arabic matches without short vowels or tatweel, and a word with
// the definite article finds the sets of the word without it, the answers taking the article.
[[nodiscard]] std::vector<std::string> thesaurus_synonyms(std::string_view word);

// The thesaurus as `text` lays it out (the data file's form), for tests of the data's own rules.
[[nodiscard]] std::vector<std::string> thesaurus_synonyms_in(std::string_view text, std::string_view word);

}
