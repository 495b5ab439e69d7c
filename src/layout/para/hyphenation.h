#pragma once

// What paragraph layout asks of the proofing side for hyphenation: the language code of a run's
// tag, the points of a word, and the test that keeps Vietnamese text (whose syllables are words)
// from being hyphenated.

#include "proof/hyphen/hyphenator.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::layout {

struct ProofLang {
    std::uint8_t value = 0;    // 0 English, 9 Arabic, 10 a Hunspell language, 11 any other
    std::uint8_t variant = 0;  // which Hunspell dictionary, for value 10

    friend bool operator==(const ProofLang&, const ProofLang&) = default;
};

// By the tag's primary subtag, without ASCII case; no tag is English.
[[nodiscard]] ProofLang language_code(std::optional<std::string_view> tag);

struct HyphenOptions {
    std::uint32_t min_word = 5;
    std::uint32_t min_before = 2;
    std::uint32_t min_after = 2;
    bool enabled = true;  // capitalised words may be hyphenated; words in capitals only are the caller's to skip
};

// Byte offsets inside the word where it may be hyphenated, ascending. The word's language picks
// the pattern file or syllable rule; languages without either are hyphenated as English.
[[nodiscard]] std::vector<std::size_t> hyphenation_points(std::string_view word, const HyphenOptions& options,
                                                          proof::hyphen::HyphenLang language);

[[nodiscard]] bool word_has_vietnamese_letters(std::string_view word);
// True when enough of the words carry Vietnamese-specific letters.
[[nodiscard]] bool looks_vietnamese(std::string_view text);

}
