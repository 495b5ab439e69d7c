#pragma once

// The text rules every vowel-mark (tashkeel) feature shares: where an Arabic word begins and ends,
// which words are never vocalised (the divine name, the fixed formulas, words carrying Quranic
// annotation marks), which marks "Remove All Tashkeel" deletes, whether a proposed form keeps the
// word's letters, and how a form's marks are laid onto the letters the document has. All are
// pure functions of UTF-8 text and safe on any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// A byte range of a text, end excluded, on character boundaries.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The key by which words with the same letters meet: marks, tatweel, joiners and direction
// controls dropped, the alef forms folded to bare alef, alef maqsura to yeh, the ligature of the
// divine name spelt out and Arabic-Indic digits written as ASCII digits.
[[nodiscard]] std::string letter_skeleton(std::string_view text);

// Fathatan to sukun and the superscript alef: the marks a vocalisation adds, changes or takes away.
[[nodiscard]] bool is_vowel_mark(char32_t c);
[[nodiscard]] std::string without_vowel_marks(std::string_view text);

// The Arabic words of the text, in order.
[[nodiscard]] std::vector<TextRange> split_tashkeel_words(std::string_view text);
// The ranges vowel-mark features must leave as they are; neighbouring protected words separated
// by white space only make one range.
[[nodiscard]] std::vector<TextRange> tashkeel_word_spans(std::string_view text);
// The vowel marks after Arabic letters that removing tashkeel deletes, neighbouring marks merged.
[[nodiscard]] std::vector<TextRange> tashkeel_mark_removal_ranges(std::string_view text, bool keep_shadda);
// True when the proposal only changes, adds or drops vowel marks of the word (and changes something).
[[nodiscard]] bool compare_letter_skeletons(std::string_view word, std::string_view proposed);
// The word's own letters with the proposal's vowel marks, or none when the two do not fit; a
// proclitic written apart in the proposal ("وَ كِتَابٍ") is joined to the rest.
[[nodiscard]] std::optional<std::string> apply_form_marks(std::string_view word, std::string_view proposed);

// Only Arabic letters, marks, tatweel, joiners and direction controls, with at least one letter:
// the texts the learning store and the feedback samples take.
[[nodiscard]] bool is_learnable_form(std::string_view text);

// The document's two tashkeel options as its custom property "Norvel.Tashkeel" keeps them.
struct TashkeelOptions {
    bool keep_shadda = false;
    bool case_endings = false;
    friend bool operator==(const TashkeelOptions&, const TashkeelOptions&) = default;
};

inline constexpr std::string_view kTashkeelPropertyName = "Norvel.Tashkeel";

// "keepShadda=1;caseEndings=0": a flag is true only for the digit 1; other keys are ignored and a
// later piece overrides an earlier one. Never fails.
[[nodiscard]] TashkeelOptions parse_tashkeel_options(std::string_view value);
[[nodiscard]] std::string tashkeel_options_value(const TashkeelOptions& options);

}
