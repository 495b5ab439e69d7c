#pragma once

#include "engines/cv-grammar/lexicon/pack_reading.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The letter skeleton words are looked up by and the vowel marks readings are described with. A
// letter is any character that is not a mark (U+064B..U+065F), the superscript alef or an invisible
// character (tatweel, joiners, direction controls): digits, Latin letters and punctuation count.
namespace calvera::cvgrammar {

// The marks that have a code. The order is the order marks are written on a letter, so a shadda
// always comes before the vowel it doubles.
enum class MarkCode : std::uint8_t {
    Shadda = 0,
    Fathatan = 1,
    Dammatan = 2,
    Kasratan = 3,
    Fatha = 4,
    Damma = 5,
    Kasra = 6,
    Sukun = 7,
    SuperscriptAlef = 8,
};

// One mark on one letter, the letter counted from 0 among the letters of the text.
struct MarkAt {
    std::uint64_t letter = 0;
    MarkCode mark = MarkCode::Shadda;
    bool operator==(const MarkAt&) const = default;
};

// One entry per letter of a text, each the distinct codes after that letter in order of appearance.
using LetterMarkSets = std::vector<std::vector<MarkCode>>;

[[nodiscard]] bool is_mark(char32_t c);
[[nodiscard]] bool is_invisible(char32_t c);
[[nodiscard]] bool is_letter(char32_t c);
[[nodiscard]] std::optional<MarkCode> mark_code(char32_t c);
[[nodiscard]] char32_t mark_character(MarkCode code);
// Fathatan to sukun: a letter carries at most one of them.
[[nodiscard]] bool is_vowel_like(MarkCode code);

// The lookup key "nl-skeleton-1": marks, the superscript alef and invisible characters dropped,
// the alef forms folded to bare alef, alef maqsura to yeh, the ligature of the divine name spelt
// out, Arabic-Indic digits written as ASCII digits.
[[nodiscard]] std::string letter_skeleton(std::string_view text);
[[nodiscard]] std::size_t letter_count(std::string_view text);
// A mark on a letter other than the last: a case ending alone does not count.
[[nodiscard]] bool has_internal_marks(std::string_view text);
// False only for texts with the ligature of the divine name, whose skeleton has more letters.
[[nodiscard]] bool skeleton_keeps_letter_count(std::string_view text);
[[nodiscard]] LetterMarkSets letter_mark_sets(std::string_view text);
[[nodiscard]] std::vector<MarkAt> flatten_mark_sets(const LetterMarkSets& sets);
// All marks of a form as (letter, mark); none when the form does not have exactly `letters` letters.
[[nodiscard]] std::optional<std::vector<MarkAt>> mark_list(std::string_view vocalized, std::uint64_t letters);
[[nodiscard]] std::vector<MarkCode> codes_at_letter(std::span<const MarkAt> marks, std::uint64_t letter);
// The text with the marks added to one letter in code order; none when the text has no such letter
// or a second vowel-like mark would land on it.
[[nodiscard]] std::optional<std::string> apply_marks_at_letter(std::string_view text, std::uint64_t letter, std::span<const MarkCode> marks);
// The word with every mark of the vocalized form on the matching letter; none when their letters
// differ or a mark clashes with one the word already carries.
[[nodiscard]] std::optional<std::string> transfer_marks(std::string_view word, std::string_view vocalized);
// The readings of the rest of `surface` after a one-letter proclitic, as whole-word readings of the
// surface with the proclitic and its mark in front; readings that do not fit are left out.
[[nodiscard]] std::vector<PackReading> compose_proclitic_readings(const std::vector<PackReading>& readings, char32_t proclitic,
                                                                  char32_t proclitic_mark, std::string_view surface);

}
