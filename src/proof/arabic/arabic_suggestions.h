#pragma once

// Corrections for a misspelt Arabic word. Hunspell's own suggestions for Arabic are ordered by a
// generic distance and miss the mistakes Arabic typists make most: the hamza on an alif, ta
// marbuta typed as heh, alif maqsura typed as yeh, a neighbouring key, a stray or missing letter.
// This module adds candidates for those mistakes, keeps the ones the dictionary accepts and ranks
// the whole list so that those repairs come first. Everything but the final assembly is a pure
// function of the texts and safe on any thread.

#include "proof/arabic/run_together_split.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::arabic {

inline constexpr std::size_t kMaxArabicSuggestions = 16;
// Words this long or longer are not expanded, only their given suggestions are ranked.
inline constexpr std::size_t kLongArabicWord = 49;
// Generated candidates are checked in one batch; the edits run only for short words without marks.
inline constexpr std::size_t kMaxGeneratedCandidates = 80;
inline constexpr std::size_t kMaxGeneratedWithoutEdits = 12;
inline constexpr std::size_t kMaxEditedWordLength = 24;
inline constexpr std::size_t kMaxRuleList = 12;

// How a candidate differs from the word; smaller values rank first among equal distances.
enum class ArabicEditKind : std::uint8_t {
    FinalTaMarbuta = 0,
    FinalAlifMaqsura = 1,
    DoubledLetterDropped = 2,
    Transposition = 3,
    HamzaForm = 4,
    LetterAdded = 5,
    KeyboardNeighbour = 6,
    ArticleHamza = 7,
    Other = 8,
    LetterDropped = 9,
    Substitution = 10,
    MarksOnly = 11,
    Identical = 99,
};

[[nodiscard]] bool is_arabic_suggestion_letter(char32_t c);
[[nodiscard]] bool is_arabic_suggestion_mark(char32_t c);  // tatweel not included
[[nodiscard]] bool is_alif_form(char32_t c);               // ا أ إ آ

[[nodiscard]] std::u32string to_code_points(std::string_view text);
[[nodiscard]] std::string to_utf8(std::u32string_view text);

// Marks and tatweel dropped, the alif forms (and alif wasla) folded to ا, ة to ه, ى to ي.
[[nodiscard]] std::u32string arabic_match_form(std::u32string_view text);
// Marks and tatweel dropped, letters as written.
[[nodiscard]] std::u32string strip_arabic_marks(std::u32string_view text);

// Optimal string alignment: one insertion, deletion, substitution or adjacent swap costs 1.
[[nodiscard]] std::size_t osa_distance(std::u32string_view a, std::u32string_view b);

[[nodiscard]] bool are_keyboard_neighbours(char32_t a, char32_t b);

// The fixed repairs for the commonest misspellings and the final-letter swaps.
[[nodiscard]] std::vector<std::string> arabic_rule_candidates(std::string_view word);
[[nodiscard]] ArabicEditKind classify_arabic_edit(std::u32string_view word, std::u32string_view candidate);
// 0 unless the word starts with an alif-lam and the candidate only changes that alif; then 1 when
// the candidate's alif is bare, 2 when it carries a hamza or madda.
[[nodiscard]] std::uint8_t article_alif_class(std::string_view word, std::string_view candidate);

// At most 16 texts, best first; multi-word candidates and ones three or more edits away are dropped.
[[nodiscard]] std::vector<std::string> rank_arabic_suggestions(std::string_view word, std::vector<std::string> candidates);
// The preferred entries that are rule candidates of the word, then the others; unique, at most
// min(limit, 16).
[[nodiscard]] std::vector<std::string> merge_arabic_suggestions(std::string_view word,
                                                                std::span<const std::string> preferred,
                                                                std::span<const std::string> others,
                                                                std::size_t limit);

// The candidates made from the word for the dictionary to confirm, in the order they are offered.
// `known` are texts not to offer again (Hunspell's own suggestions).
[[nodiscard]] std::vector<std::string> generate_arabic_candidates(std::string_view word,
                                                                  std::span<const std::string> known);

// The final list for a misspelt word: Hunspell's suggestions and the confirmed generated
// candidates ranked, the repairs the word most likely needs first, then the run-together splits,
// then the rest. None when the checker failed; the caller then keeps Hunspell's own list.
[[nodiscard]] std::optional<std::vector<std::string>> arabic_spelling_suggestions(
    std::string_view word, std::span<const std::string> hunspell_suggestions, const PieceChecker& checker);

}
