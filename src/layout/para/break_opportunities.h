#pragma once

// Where a line may end: the opportunities of the Unicode line breaking algorithm (UAX #14), with
// paths and URLs kept whole after a slash, syllable breaks in Myanmar text, the East Asian rules
// for characters that may not begin or end a line (kinsoku), and character-level wrapping of
// Latin words. Arabic words are never split: nothing breaks strictly inside a keep range.

#include "layout/para/para_layout.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace calvera::layout {

// False when a line would begin at `pos` with a character that may not begin a line, or end just
// before it with one that may not end a line. Positions inside a character are allowed.
[[nodiscard]] bool kinsoku_allows(std::string_view text, std::size_t pos);

// Where lines of one text may break, from a single pass of the line breaking algorithm.
struct BreakAnalysis {
    // Byte offsets before which a new line may start, ascending and unique; the end of the text is
    // never among them.
    std::vector<std::size_t> breaks;
    // The segments between consecutive UAX #14 opportunities that hold a character of bidi class
    // AL (Arabic-script words with whatever trails them up to the next opportunity); ascending.
    std::vector<TextRange> keep_ranges;
};
// `kinsoku` and `word_wrap` are the paragraph's effective switches.
[[nodiscard]] BreakAnalysis analyse_breaks(std::string_view text, bool kinsoku, bool word_wrap);

// Sets every cluster's `break_after`: its end is a break position not strictly inside a keep
// range, or it is a Tab or an Object. `breaks` are paragraph-text offsets (the driver maps them
// when hidden text was left out); hyphenation points are the driver's to add.
void mark_break_clusters(std::vector<Cluster>& clusters, const std::vector<std::size_t>& breaks,
                         const std::vector<TextRange>& keep_ranges);

}
