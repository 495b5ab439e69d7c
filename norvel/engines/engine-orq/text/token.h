#pragma once

#include "engines/dalilex-core/text/arabic_letters.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Arabic text operations every part of the ORQ engine compares and looks words up with: the mark
// set, canonical mark order, letter cells and the letter skeleton. All are pure and never fail.
namespace calvera::orq::text {

using dalilex::text::kDamma;
using dalilex::text::kDammatan;
using dalilex::text::kFatha;
using dalilex::text::kFathatan;
using dalilex::text::kKasra;
using dalilex::text::kKasratan;
using dalilex::text::kShadda;
using dalilex::text::kSukun;
using dalilex::text::kTatweel;

[[nodiscard]] bool is_mark(char32_t c);
// The alif forms fold to a bare alif and alif maqsura to yeh; nothing else changes.
[[nodiscard]] char32_t fold_letter(char32_t c);
[[nodiscard]] unsigned mark_order_key(char32_t c);
// Decided once per process: "art-marks" in ORQ_SELECT_OFF turns reordering off.
[[nodiscard]] bool mark_ordering_enabled();

// Every run of marks in canonical order (stable by `mark_order_key`).
[[nodiscard]] std::string normalize_token(std::string_view text);
// Marks and tatweel dropped, alif forms and alif maqsura folded.
void push_skeleton(std::string& out, std::string_view text);
[[nodiscard]] std::string lookup_skeleton(std::string_view text);
[[nodiscard]] std::string unvowelled(std::string_view text);

struct LetterCell {
    std::vector<char32_t> marks;  // ascending, without duplicates
    char32_t letter = 0;          // folded
    bool operator==(const LetterCell&) const = default;
};
// One cell per base character (tatweel skipped); marks before the first letter are dropped.
[[nodiscard]] std::vector<LetterCell> split_cells(std::string_view text);

// One letter (unfolded for the cluster text) and the marks typed after it, as written.
struct MarkCluster {
    char32_t letter = 0;  // folded
    std::string text;     // the letter and its marks as typed
    std::vector<char32_t> marks;
};
[[nodiscard]] std::vector<MarkCluster> mark_clusters(std::string_view text);

[[nodiscard]] std::optional<char32_t> typed_tanwin(std::string_view text);
[[nodiscard]] bool is_arabic_word(std::string_view text);
[[nodiscard]] std::vector<char32_t> scalars(std::string_view text);
[[nodiscard]] std::string cell_letters(const std::vector<LetterCell>& cells);

enum class MatchMode : std::uint8_t { WordIs, WordStarts, WordEnds };
// A pattern without marks compares skeletons; a vowelled pattern compares letter cells, so it only
// matches text written with exactly its marks on those letters.
[[nodiscard]] bool word_matches(std::string_view text, std::string_view pattern, MatchMode mode);
// A word's skeleton and cells worked out once, for a caller that compares it with many patterns.
struct PreparedWord {
    std::string skeleton;
    std::vector<LetterCell> cells;
};
[[nodiscard]] PreparedWord prepare_word(std::string_view text);
// As `word_matches` on the word the forms were made from.
[[nodiscard]] bool word_matches(const PreparedWord& word, std::string_view pattern, MatchMode mode);
// The forms a list entry may match: the normal form, and when the last letter carries exactly one
// short vowel and no sukun, the form without that vowel and the form with a sukun in its place.
[[nodiscard]] std::vector<std::string> list_lookup_forms(std::string_view word);
// The same forms, kept per thread for the last few thousand words: a word is looked up in many
// lists in a row. The reference holds until the next call on the thread.
[[nodiscard]] const std::vector<std::string>& kept_lookup_forms(std::string_view word);
[[nodiscard]] bool word_in_list(std::string_view word, std::span<const std::string_view> list);
[[nodiscard]] bool skeleton_in_list(std::string_view word, std::span<const std::string_view> list);
[[nodiscard]] std::string from_scalars(const std::vector<char32_t>& text);

}

namespace calvera::orq::text {

// The marked text, marks and tatweel dropped but nothing folded, spells the bare text exactly.
[[nodiscard]] bool skeleton_matches(std::string_view marked, std::string_view bare);
// The longest candidate the text ends with that leaves two characters; on a tie the later one.
[[nodiscard]] std::optional<std::string> longest_suffix(std::string_view text, std::span<const std::string> candidates);
// 0 a governed nominal case, 1 a governed verb mood, 2 neither or unknown.
[[nodiscard]] std::uint8_t governed_category(const std::optional<std::string>& governs_case);
[[nodiscard]] bool has_weak_declension(std::span<const std::optional<std::string>> declensions);
[[nodiscard]] std::vector<char32_t> marks_with_dagger_as_fatha(std::vector<char32_t> marks);

}
