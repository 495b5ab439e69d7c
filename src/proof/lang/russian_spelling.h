#pragma once

// Russian words checked in memory against the system's Russian Hunspell dictionary, with what that
// dictionary does not spell out: е written for ё, the program's supplement of newer words, particles
// after a hyphen ("кто-нибудь"), adverbs of the form "по-русски", words behind productive and verbal
// prefixes and behind "не", and compounds joined by the connecting vowels о and е.

#include "proof/hunspell/affix_dictionary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// The whole decision. An empty dictionary stands for none installed: every word is then right.
// Words too short, with digits, abbreviations, mixed case and words with letters outside Cyrillic
// are not checked.
[[nodiscard]] bool russian_word_ok(const hunspell::AffixDictionary& dict, std::string_view word);
// The loaded Russian dictionary's answer; loads it on first use.
[[nodiscard]] bool check_russian_word(std::string_view word);

// Lookup in any case form, the personal words, the supplement, and with ё read for е and е for ё.
[[nodiscard]] bool russian_word_known(const hunspell::AffixDictionary& dict, std::string_view word);
// `word` holds a hyphen: particles, "по-", "кое-"/"кой-", then part by part.
[[nodiscard]] bool russian_hyphenated_known(const hunspell::AffixDictionary& dict, std::string_view word);
// `word` holds no hyphen: "не", prefixes, compounds.
[[nodiscard]] bool russian_affix_known(const hunspell::AffixDictionary& dict, std::string_view word);
// A first element of a compound ending in о or е ("водо", "сине"): its stem with one of the
// endings "", "ый", "ий", "ой", "ь" is a word.
[[nodiscard]] bool russian_compound_stem_known(const hunspell::AffixDictionary& dict, std::string_view element);
// `chars` are the word's characters, split before character `at`, which follows о or е.
[[nodiscard]] bool russian_compound_split_known(const std::u32string& chars, const hunspell::AffixDictionary& dict,
                                                std::size_t at);

// The word with ё (Ё) for the е (Е) at byte `at`; none when no е or Е starts there.
[[nodiscard]] std::optional<std::string> yo_variant(std::string_view word, std::size_t at);
// Byte positions of every е and Е, in order.
[[nodiscard]] std::vector<std::size_t> ye_positions(std::string_view word);

}
