#pragma once

// Where a word may be hyphenated: per language a pattern set, a syllable rule, or the generic
// fallback, then the options that the caller's settings give. Positions are character indices
// (Unicode scalar values) into the text handed in: k means a hyphen may stand between character
// k - 1 and character k.

#include "proof/hyphen/liang_patterns.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::hyphen {

// The first ten in the order of the proofing languages; French and German have pattern files of
// their own. Any other language is hyphenated as English.
enum class HyphenLang : std::uint8_t {
    English,
    Polish,
    Bulgarian,
    Portuguese,
    Italian,
    Croatian,
    Turkish,
    Russian,
    Czech,
    Arabic,
    French,
    German,
    Other,
};

// By the tag's primary subtag ("de-AT", "fr_CA", "ces"), without ASCII case; no tag is English.
[[nodiscard]] HyphenLang hyphen_language(std::optional<std::string_view> tag);

struct HyphenationOptions {
    std::size_t min_word_letters = 5;  // below 2 counts as 2
    std::uint32_t min_left = 2;        // 0 counts as 1
    std::uint32_t min_right = 2;       // 0 counts as 1
    bool hyphenate_capitalized = true;
};

// The candidates of `hyphenate_word` that the options keep. Never fails.
[[nodiscard]] std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationOptions& options,
                                                          HyphenLang lang);
// Candidates before the options: per letter run, by the language's method.
[[nodiscard]] std::vector<std::size_t> hyphenate_word(std::string_view text, HyphenLang lang);

// The generic rule for letters of any language: V-CV, V-CCV with an onset cluster, VC-CV, and
// doubled consonants; never a break that leaves only a silent "e", "es" or "ed".
[[nodiscard]] std::vector<std::uint32_t> fallback_syllable_breaks(std::span<const char32_t> folded);
[[nodiscard]] std::vector<std::uint32_t> polish_syllable_breaks(std::span<const char32_t> folded);
[[nodiscard]] bool hyphenation_vowel(char32_t c);

// The per-text tables the break filter reads; characters are indices into `chars`.
struct WordTables {
    std::vector<std::size_t> letters;  // letters among characters 0..i-1, n + 1 entries
    std::vector<std::size_t> upper;    // upper-case letters among them, n + 1 entries
    std::vector<std::size_t> word_start;  // per character: its word's first character, or npos outside words
    std::vector<std::size_t> word_end;    // per character: the character after its word's last
};
[[nodiscard]] WordTables word_tables(std::span<const char32_t> chars);

// The candidates (character positions, each before which a break is proposed) that the settings
// allow, in their order: words of enough letters, not all capitals, capitalised only when allowed,
// and enough letters on either side.
[[nodiscard]] std::vector<std::size_t> filter_hyphenation_breaks(std::span<const std::size_t> candidates,
                                                                 std::span<const char32_t> chars,
                                                                 const WordTables& tables,
                                                                 const HyphenationOptions& options);

// The pattern file of a language from the installed hyphen dictionaries, read once on first use;
// none when the language has none or it is not installed.
[[nodiscard]] const HyphenDic* language_patterns(HyphenLang lang);
// The file name of a language's patterns ("hyph_en_US.dic"); empty when it has none.
[[nodiscard]] std::string_view pattern_file_name(HyphenLang lang);
// The folders searched for the pattern files, in order.
[[nodiscard]] std::span<const std::string_view> hyphen_folders();

}
