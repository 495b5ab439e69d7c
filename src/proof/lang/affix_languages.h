#pragma once

// The languages whose words are also checked and corrected in memory, against the system's Hunspell
// dictionary loaded once per run: Italian, Portuguese (Brazil), Russian, Croatian, Polish and Czech. Missing or unloadable dictionaries are not errors:
// the language then accepts every word (one log line per load attempt).

#include "proof/hunspell/affix_dictionary.h"

#include <memory>
#include <string_view>

namespace calvera::proof {

using SharedAffixDictionary = std::shared_ptr<const hunspell::AffixDictionary>;

// Never null; an empty dictionary stands for none installed. Loaded on first use outside any lock,
// so a reader never waits for another thread's load; the first load stored wins.
[[nodiscard]] SharedAffixDictionary italian_dictionary();
[[nodiscard]] SharedAffixDictionary portuguese_dictionary();
[[nodiscard]] SharedAffixDictionary russian_dictionary();
// Empty while the installed Croatian dictionary uses features the in-memory form refuses.
[[nodiscard]] SharedAffixDictionary croatian_dictionary();
// Dropped so that the next use searches again (after the dictionaries folder option changes).
// Handles already given out stay valid.
void reset_italian_dictionary();
void reset_portuguese_dictionary();
void reset_russian_dictionary();
void reset_croatian_dictionary();

// Known in any case form, or in the personal dictionary in lower case.
[[nodiscard]] bool affix_word_accepted(const hunspell::AffixDictionary& dict, std::string_view word);
// Every word with an empty dictionary; a hyphenated word is right when each part is.
[[nodiscard]] bool affix_language_word_correct(const hunspell::AffixDictionary& dict, std::string_view word);
[[nodiscard]] bool portuguese_word_correct(std::string_view word);
[[nodiscard]] bool italian_word_correct(std::string_view word);

// Italian and Polish words are checked in memory once their dictionary is loaded. These answer
// the loaded dictionary at once, or null while it is still loading: the first call starts the load
// on a thread of its own, so that typing never waits for it, and the marks are redone when it ends.
[[nodiscard]] SharedAffixDictionary loaded_italian_dictionary();
[[nodiscard]] SharedAffixDictionary loaded_polish_dictionary();
[[nodiscard]] SharedAffixDictionary loaded_portuguese_dictionary();
[[nodiscard]] SharedAffixDictionary loaded_russian_dictionary();
[[nodiscard]] SharedAffixDictionary loaded_croatian_dictionary();
[[nodiscard]] SharedAffixDictionary loaded_czech_dictionary();
[[nodiscard]] SharedAffixDictionary polish_dictionary();
void reset_polish_dictionary();
[[nodiscard]] SharedAffixDictionary czech_dictionary();
void reset_czech_dictionary();

// Elided articles and prepositions ("l'albero", "dell’albero") are judged by the word after the
// apostrophe; capital-letter abbreviations of up to six letters, words with digits and words in
// other scripts are not checked.
[[nodiscard]] bool italian_word_ok(const hunspell::AffixDictionary& dict, std::string_view word);
// Czech and Croatian follow one rule with their own lists: abbreviations of up to six capitals,
// words with digits and words without a Latin letter are not checked; a hyphenated word is right
// when each part of two letters or more is.
[[nodiscard]] bool czech_word_ok(const hunspell::AffixDictionary& dict, std::string_view word);
[[nodiscard]] bool croatian_word_ok(const hunspell::AffixDictionary& dict, std::string_view word);
// A capitalised foreign name may take a Polish ending after an apostrophe ("Kennedy'ego").
[[nodiscard]] bool polish_word_ok(const hunspell::AffixDictionary& dict, std::string_view word);

}
