#pragma once

#include "engines/engine-orq/text/token.h"

#include <string>
#include <string_view>
#include <vector>

// Arabic writes wa, fa, bi, ka and li as one word with what follows (وَبِالكِتَابِ). These operations
// find the ways a typed word can be read as at most two proclitics and a stem.
namespace calvera::orq::text {

struct ProcliticSplit {
    std::vector<std::string> proclitics;  // each a letter and the mark typed on it, in writing order
    std::string stem;
    bool nominal_only = false;  // after bi or ka, or the article restored after li
    bool operator==(const ProcliticSplit&) const = default;
};

[[nodiscard]] std::string leading_marks(std::string_view text);
[[nodiscard]] std::vector<ProcliticSplit> split_proclitics(std::string_view word);
// "word-is" and "word-starts" after one or two proclitics; false for every other mode.
[[nodiscard]] bool matches_after_proclitics(std::string_view text, std::string_view pattern, MatchMode mode);
[[nodiscard]] bool is_proclitic_prefix(std::string_view text, std::string_view pattern);
// The word's keys with its ending's marks ignored, and with a final ta read as ta marbuta.
[[nodiscard]] std::vector<std::string> stem_keys(const std::vector<LetterCell>& cells, bool drop_sun_shadda);

}
