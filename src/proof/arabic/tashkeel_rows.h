#pragma once

// The review rows of the lexicon-based tashkeel suggestions: for each bare Arabic word of a text,
// the vocalised forms it could take, best first. Words the program must not touch and words that
// already carry marks get no row; only candidates that change nothing but vowel marks are kept;
// what the user taught earlier adds, removes, flags and reorders forms; a word after a preposition
// that governs the genitive gets that preposition as a hint.

#include "proof/arabic/tashkeel_learning.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::proof {

// Mark codes in the order marks are written onto a letter: the shadda before any vowel.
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

// For every letter of the text (anything but a mark, the superscript alef, tatweel, joiners and
// direction controls), the distinct known marks that follow it, in order of first appearance.
[[nodiscard]] std::vector<std::vector<MarkCode>> letter_mark_sets(std::string_view text);

struct TashkeelOption {
    std::string form;
    std::string gloss;
    std::int32_t prior = 0;
    bool learned = false;
    friend bool operator==(const TashkeelOption&, const TashkeelOption&) = default;
};

struct TashkeelRow {
    std::string word;
    std::string skeleton;
    std::vector<TashkeelOption> options;  // never empty
    std::optional<std::string> hint;      // the governing preposition before the word, as written
    std::size_t start = 0;
    std::size_t end = 0;
};

// One word of the text with the engine's candidate forms, in engine order.
struct TashkeelWordEntry {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::string> candidates;
};

struct ReadingInfo {
    std::string gloss;
    std::int32_t prior = 0;
};
// Given the word and a form: the form's gloss and prior from the lexicon.
using ReadingInfoFn = std::function<ReadingInfo(std::string_view word, std::string_view form)>;

[[nodiscard]] std::vector<TashkeelRow> build_tashkeel_rows(std::string_view text,
                                                           const std::vector<TashkeelWordEntry>& words,
                                                           const ReadingInfoFn& info, bool case_endings,
                                                           const TashkeelEntries& learning);
[[nodiscard]] std::vector<std::pair<TashkeelRow, std::string_view>> build_ambiguous_tashkeel_rows(
    std::string_view text, const std::vector<TashkeelWordEntry>& words, const ReadingInfoFn& info, bool case_endings,
    const TashkeelEntries& learning);

[[nodiscard]] std::optional<std::string> preceding_preposition_hint(std::string_view text, std::size_t word_start,
                                                                    const std::vector<TashkeelOption>& options);
// The marks of the two last letters differ (or only one of the two has letters).
[[nodiscard]] bool final_marks_differ(std::string_view word, std::string_view form);
// Drops forms the user kept rejecting, adds the forms the user typed, flags and sorts by what was learnt.
void apply_tashkeel_learning(const TashkeelEntries& learning, const std::string& skeleton, std::string_view word,
                             std::vector<TashkeelOption>& options);

}
