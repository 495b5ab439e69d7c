#pragma once

#include "engines/cv-grammar/lexicon/marks.h"
#include "engines/cv-grammar/lexicon/queries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A bare word read as a one-letter proclitic (bi, fa, ka, li, wa) with its vowel joined to a word of
// the pack: the vowelled forms the diacritization command offers for it.
namespace calvera::cvgrammar {

// The marks U+064B to U+065F and the superscript alef.
[[nodiscard]] bool is_arabic_vowel_mark(char32_t c);
// The vowel a one-letter proclitic (bi, fa, ka, li, wa) takes in front of a word; none for another letter.
[[nodiscard]] std::optional<char32_t> proclitic_vowel(char32_t letter);

// The lookup's word check: 1 to 40 characters of an Arabic word, marks only on the last letter.
[[nodiscard]] bool lexicon_word_checks(std::string_view word);
[[nodiscard]] std::vector<PackReading> single_letter_proclitic_readings(LexiconPack& pack, std::string_view word, std::string_view skeleton);
// The vowelled texts of those readings, in byte order without repeats.
[[nodiscard]] std::vector<std::string> proclitic_vocalizations(LexiconPack& pack, std::string_view word);

}
