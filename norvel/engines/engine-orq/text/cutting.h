#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Cutting the article off the front of a word and a suffix off its end, on whole letters with
// their marks, and only where the marks the writer typed prove the cut.
namespace calvera::orq::text {

// One base letter as typed (never folded) and the marks written after it.
struct LetterUnit {
    char32_t letter = 0;
    std::set<char32_t> marks;
};
// Tatweel is skipped; a mark before the first letter is dropped.
[[nodiscard]] std::vector<LetterUnit> split_letters(std::string_view text);

[[nodiscard]] std::size_t letter_count(std::string_view text);
// The text from the n-th base letter (from 0) on; none when it has n letters or fewer.
[[nodiscard]] std::optional<std::string> text_from_letter(std::string_view text, std::size_t n);
// The text without its last n letters and their marks; none for n = 0 or more letters than it has.
[[nodiscard]] std::optional<std::string> drop_last_letters(std::string_view text, std::size_t n);
// The host without the suffix, when the suffix's typed marks are there and the letter before it
// carries `mark_before` (the vowel or sukun the suffix requires).
[[nodiscard]] std::optional<std::string> strip_suffix(std::string_view host, std::optional<char32_t> mark_before, std::string_view suffix);
[[nodiscard]] std::optional<std::string> strip_article(std::string_view word);
[[nodiscard]] bool is_sun_letter(char32_t letter);
[[nodiscard]] std::string drop_first_shadda(std::string_view text);

}
