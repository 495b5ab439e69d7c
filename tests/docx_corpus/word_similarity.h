#pragma once

// Comparing the text another program gives with ours, word by word, so that line breaking and
// white space do not count.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx::corpus {

[[nodiscard]] std::vector<std::string> words_of(std::string_view text);

// 1 - D / (N + M) for the fewest insertions and deletions D that turn one word sequence into the
// other, which is also 2 x common / (N + M). Gives up, with 0, once D alone would put the result
// below `floor`.
[[nodiscard]] double word_similarity(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                     double floor);

}
