#pragma once

// Small operations the checkers and the suggestion paths share: which words may go to the English
// Hunspell child, its cached suggestions, and the trimming of punctuation from a word's edges.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

inline constexpr std::size_t kMaxQueryWordChars = 64;
inline constexpr std::size_t kMaxEnglishHunspellSuggestions = 16;

// Letters and inner ASCII apostrophes only, at most 64 characters: a digit, a hyphen, a typographic
// apostrophe or a leading apostrophe keeps a word from the child.
[[nodiscard]] bool is_hunspell_query_word(std::string_view word);

// The English child's cached suggestions, best first, at most min(max, 16); empty for a correct
// word. None when the child is not ready, the word is not one to send, or no answer is there yet;
// the word is then queued, so a later call finds its answer. Never waits for the child.
[[nodiscard]] std::optional<std::vector<std::string>> english_hunspell_suggestions(std::string_view word,
                                                                                   std::size_t max);

// Each returns the part of `text` that remains; a text without any kept character becomes empty.
// Both ends: ASCII letters and digits, U+0027, and the Alphabetic and Numeric characters.
[[nodiscard]] std::string_view trim_word_edges_apostrophe(std::string_view text);
// As above, and U+2019 is kept too.
[[nodiscard]] std::string_view trim_word_edges(std::string_view text);
// ASCII letters and digits, '-', and the Alphabetic and Numeric characters.
[[nodiscard]] std::string_view trim_word_edges_hyphen(std::string_view text);
// The end only: removes white space and the joiners and marks U+200C..U+200F.
[[nodiscard]] std::string_view trim_end_space_and_joiners(std::string_view text);
// The end only, down to an Arabic word: letters, the Arabic marks and the joiners; no digits.
[[nodiscard]] std::string_view trim_end_to_arabic_word(std::string_view text);
// As above without the joiners.
[[nodiscard]] std::string_view trim_end_to_arabic_letter(std::string_view text);

}
