#pragma once

// Turkish words against the system's numeric-flag Hunspell pair, held in memory: a stem, or a
// stem with one of the suffix rules its flags allow. Turkish suggestions use it to keep only real
// words among their candidates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/string_hash.h"

namespace calvera::proof {

struct TurkishSuffixRule {
    std::string strip;
    std::string add;
};

struct TurkishDictionary {
    std::unordered_map<std::uint16_t, std::vector<TurkishSuffixRule>> rules;
    std::unordered_map<std::string, std::vector<std::pair<std::uint16_t, std::uint16_t>>, base::StringHash,
                       std::equal_to<>>
        suffix_index;
    std::unordered_map<std::string, std::vector<std::uint16_t>, base::StringHash, std::equal_to<>> stems;
    std::size_t max_add_chars = 0;
};

// Never fails: lines it cannot read are skipped.
[[nodiscard]] TurkishDictionary load_turkish_dictionary(std::string_view aff_text, std::string_view dic_text);
[[nodiscard]] bool turkish_word_known(const TurkishDictionary& dict, std::string_view word);

// Whether a word of a Turkish text is acceptable: every word with an empty dictionary; words
// with digits, without letters or of one character are not checked; a name with a suffix after
// an apostrophe ("Ankara'da") is judged by the name, and a hyphenated word by its pieces. An
// all-capital word is also known in its capitalised form, as the Hunspell program knows it.
[[nodiscard]] bool turkish_word_ok(const TurkishDictionary& dict, std::string_view word);

// I becomes ı and İ becomes i, the rest by the Unicode lower-case mapping.
[[nodiscard]] std::string turkish_lowercase(std::string_view text);
// The first letter upper-cased the Turkish way (i becomes İ, ı becomes I).
[[nodiscard]] std::string turkish_capitalize_first(std::string_view text);
// A lower-case candidate in the capitalisation of the word as typed.
[[nodiscard]] std::string match_turkish_case(std::string_view typed, std::string_view candidate);

// Common misspellings first, then the Turkish letters restored, clitics written apart, single
// edits and the capitalised form; at most `max`.
[[nodiscard]] std::vector<std::string> turkish_suggestions(const TurkishDictionary& dict, std::string_view word,
                                                           std::size_t max);

// The system's tr_TR pair, read once (UTF-8 only); empty when none is installed or readable.
[[nodiscard]] std::shared_ptr<const TurkishDictionary> turkish_dictionary();
void reset_turkish_dictionary();
// The same without waiting: null while the first load runs on a thread of its own.
[[nodiscard]] std::shared_ptr<const TurkishDictionary> loaded_turkish_dictionary();

}
