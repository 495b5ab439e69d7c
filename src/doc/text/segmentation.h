#pragma once

// Cluster boundaries: what carets, selections, deletion and line breaking must never split. The
// extended grapheme clusters of Unicode Standard Annex #29, joined further in the scripts that
// stack consonants (Myanmar, Khmer, Tai Tham), where the standard clusters break inside what is
// written as one syllable. Every offset is a byte offset into UTF-8 text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace calvera::doc {

// The offsets at which a (joined) cluster begins, ascending; the text's length is not among them
// and an empty text gives none.
[[nodiscard]] std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// True at 0 and at or past the end; false inside a UTF-8 sequence, inside an extended grapheme
// cluster, after a stacking sign and before a dependent mark.
[[nodiscard]] bool is_grapheme_boundary(std::string_view text, std::size_t offset);

// Syllable starts in Myanmar text, which has no spaces between words: extra line-break
// opportunities for paragraphs that hold Myanmar characters.
[[nodiscard]] std::vector<std::size_t> myanmar_syllable_breaks(std::string_view text);

// Cluster-wise caret movement. The offset is first moved back to the start of its character (and
// cut to the text); the result is the next (previous) boundary that is_grapheme_boundary accepts,
// the text length (0) when there is none.
[[nodiscard]] std::size_t next_cluster_boundary(std::string_view text, std::size_t offset);
[[nodiscard]] std::size_t prev_cluster_boundary(std::string_view text, std::size_t offset);

// Where a backward deletion of one unit starts: one code point in the Indic and South-East Asian
// scripts (so a vowel sign can be retyped without retyping its consonant), one cluster elsewhere.
[[nodiscard]] std::size_t backspace_boundary(std::string_view text, std::size_t offset);

}
