#pragma once

#include "engines/cv-grammar/lexicon/queries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A bare word read as a one-letter proclitic (bi, fa, ka, li, wa) with its vowel joined to a word of
// the pack: the vowelled forms the diacritization command offers for it.
namespace calvera::cvgrammar {

// What a letter count passes over: the marks (U+064B to U+065F, U+0670), tatweel, joiners and
// direction controls; and the marks alone.
[[nodiscard]] bool uncounted_in_letters(char32_t c);
[[nodiscard]] bool is_arabic_vowel_mark(char32_t c);
// The vowel a one-letter proclitic (bi, fa, ka, li, wa) takes in front of a word; none for another letter.
[[nodiscard]] std::optional<char32_t> proclitic_vowel(char32_t letter);

// Characters that are not marks (U+064B to U+065F, U+0670), tatweel, joiners or direction controls.
[[nodiscard]] std::size_t base_letter_count(std::string_view text);
// Whether any letter but the last carries a mark.
[[nodiscard]] bool has_inner_marks(std::string_view text);
[[nodiscard]] bool skeleton_keeps_letters(std::string_view text);
// The word with the marks of `vowelled` on its letters; none when their skeletons or letter counts differ.
[[nodiscard]] std::optional<std::string> apply_marks_to_word(std::string_view word, std::string_view vowelled);
// The rows of the remainder that, with the proclitic letter and its vowel in front, fit the word;
// their identities and best mark cleared.
[[nodiscard]] std::vector<ReadingRow> prefix_proclitic_readings(const std::vector<ReadingRow>& rows, char32_t letter, char32_t vowel,
                                                               std::string_view word);
// The lookup's word check: 1 to 40 characters of an Arabic word, marks only on the last letter.
[[nodiscard]] bool lexicon_word_checks(std::string_view word);
[[nodiscard]] std::vector<ReadingRow> single_letter_proclitic_readings(LexiconPack& pack, std::string_view word, std::string_view skeleton);
// The vowelled texts of those readings, in byte order without repeats.
[[nodiscard]] std::vector<std::string> proclitic_vocalizations(LexiconPack& pack, std::string_view word);

}
