#pragma once

// Word patterns for the English checker's phrase rules: an alternative is a fixed run of words
// followed by a tail that decides what may come next. Tails are shared between alternatives, so
// one matcher serves every phrase of the same number.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// Given the lower-case words and the index after the phrase's own words: the index after what the
// tail matched, or none.
using PhraseTail = std::function<std::optional<std::size_t>(std::span<const std::string> words, std::size_t at)>;
using SharedPhraseTail = std::shared_ptr<const PhraseTail>;

struct PhraseAlternative {
    std::vector<std::string_view> words;
    SharedPhraseTail tail;
};

// One existential "there" phrase: "there is", "were there", ...
struct TherePhrase {
    std::uint8_t plural = 0;
    std::uint8_t question_order = 0;
    std::uint8_t past = 0;
};

inline constexpr std::array<TherePhrase, 8> kTherePhrases{{
    {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1},
}};

[[nodiscard]] std::string_view there_phrase_verb(const TherePhrase& phrase);

// Appends one alternative per phrase, in order: its two words, then the singular or the plural tail.
void there_phrase_alternatives(std::span<const TherePhrase> phrases, const SharedPhraseTail& singular_tail,
                               const SharedPhraseTail& plural_tail, std::vector<PhraseAlternative>& out);

// The index after the match of the alternative at `at`, or none.
[[nodiscard]] std::optional<std::size_t> match_phrase(const PhraseAlternative& alternative,
                                                      std::span<const std::string> words, std::size_t at);

// Replacement texts "prefix second first" for each pair; with `drop_second` the second word and
// its space are left out.
[[nodiscard]] std::vector<std::string> reordered_phrase_texts(std::string_view prefix,
                                                              std::span<const std::pair<std::string, std::string>> pairs,
                                                              bool drop_second = false);

// "There is" before a plural, "there are" before a single one: the phrases to flag, as
// (first word, last word) indexes of the verb phrase, with the verb it should have.
struct ThereAgreement {
    std::size_t first = 0;
    std::size_t last = 0;  // inclusive
    std::size_t verb = 0;  // index of the verb among the words
    std::string_view right_verb;
};
[[nodiscard]] std::vector<ThereAgreement> there_agreement(std::span<const std::string> words);

}
