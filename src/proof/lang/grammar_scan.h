#pragma once

// The scans the Italian and Polish checkers share: characters with their offsets, the words of
// the text, and the checks that differ between the two only in their word lists and texts.

#include "proof/paragraph_spelling.h"
#include "proof/rules/grammar_finding.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::detail {

[[nodiscard]] bool is_space_char(char32_t c);
[[nodiscard]] bool is_apostrophe(char32_t c);
[[nodiscard]] bool letters_only(std::string_view word);
[[nodiscard]] bool lower_letters_only(std::string_view word);
[[nodiscard]] bool in_list(std::string_view word, std::span<const std::string_view> list);
[[nodiscard]] std::string lowered(std::string_view text);
[[nodiscard]] std::u32string chars32(std::string_view text);
// The word with its first character through the full upper-case mapping.
[[nodiscard]] std::string capitalize_first_letter(std::string_view word);
// Consists only of C, D, I, L, M, V and X.
[[nodiscard]] bool roman_numeral(std::string_view word);

GrammarFinding make_finding(std::string message, std::uint64_t start, std::uint64_t end,
                            std::vector<std::string> suggestions, std::string_view lang);

// A doubled word: whitespace only between, letters only, equal in lower case, not repeatable.
void repeated_words(std::string_view text, const std::vector<WordSpan>& words,
    std::span<const std::string_view> repeatable, std::string_view prefix, std::string_view open_quote,
    std::string_view close_quote, std::string_view lang, std::vector<GrammarFinding>& out);
// " ," and friends; `extra_after_mark` adds characters that let a space before ! : ? be reported.
void space_before_punctuation(std::string_view text, std::u32string_view extra_after_mark, std::string_view message,
                              std::string_view lang, std::vector<GrammarFinding>& out);
void double_spaces(std::string_view text, std::string_view message, std::string_view lang,
                   std::vector<GrammarFinding>& out);

}
