#pragma once

#include "engines/dalilex-core/text/arabic_letters.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Character-level operations on Arabic text that every dictionary engine shares. All counts and
// positions are in characters (Unicode scalar values); marks count as characters.
namespace calvera::dalilex::text {

[[nodiscard]] bool is_arabic_mark(char32_t c);
[[nodiscard]] std::uint8_t arabic_combining_class(char32_t c);

[[nodiscard]] std::string strip_diacritics(std::string_view text);
// Composed normal form restricted to the Arabic composition table; nothing else is decomposed.
[[nodiscard]] std::string normalize_arabic_marks(std::string_view text);
// A cheap test that is true only where normalize_arabic_marks gives the text back as it is (some
// such texts, with a mark that could compose, are answered false): a caller may then skip the copy.
[[nodiscard]] bool arabic_marks_normal(std::string_view text);
// A word as typed: byte order mark, outer white space and tatweel gone, marks normalised.
[[nodiscard]] std::string normalize_input_word(std::string_view text);
[[nodiscard]] bool is_arabic_letters(std::string_view text);
[[nodiscard]] std::string strip_sukun_shadda(std::string_view text);
[[nodiscard]] std::string char_substring(std::string_view text, std::size_t start, std::size_t count);
// Drops the case ending written as marks; a shadda or sukun among the final marks stays.
[[nodiscard]] std::string strip_final_harakat(std::string_view text);
void fold_hamza_seats(std::string_view text, std::string& out);
void fold_hamza_to_alef_hamza(std::string_view text, std::string& out);
void vocalize_proclitics_fatha(std::string_view text, std::string& out);

// Convenience forms of the appending folds.
[[nodiscard]] std::string fold_hamza_seats(std::string_view text);

// The text as characters, and back; invalid bytes decode as U+FFFD.
[[nodiscard]] std::u32string to_chars(std::string_view text);
// How many characters to_chars gives, without making them.
[[nodiscard]] std::size_t char_count(std::string_view text);
[[nodiscard]] std::string from_chars(std::u32string_view chars);
void append_char(std::string& out, char32_t c);

}
