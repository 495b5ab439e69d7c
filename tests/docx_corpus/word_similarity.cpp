/*
 * Splits texts at whitespace and scores two word lists by the fewest word insertions and deletions
 * that turn one into the other.
 */
#include "word_similarity.h"

#include <cstdint>
#include <sstream>

namespace calvera::docx::corpus {

std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        words.push_back(std::move(word));
    return words;
}

// Myers' greedy walk, so a near match costs little.
double word_similarity(const std::vector<std::string>& a, const std::vector<std::string>& b, double floor)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    if (n + m == 0)
        return 1;
    // Edits beyond this cannot reach the floor, so the walk stops and 0 is returned; the extra one
    // covers truncation: floor 0.9 and 205 words give 21.
    const auto max_d = static_cast<std::int64_t>((1 - floor) * static_cast<double>(n + m)) + 1;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * max_d + 3), 0);
    // Diagonals run from -max_d to max_d and their neighbours are read too, hence the shift and
    // the size.
    const auto at = [&](std::int64_t k) -> std::int64_t& { return v[static_cast<std::size_t>(k + max_d + 1)]; };
    for (std::int64_t d = 0; d <= max_d; ++d) {
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            at(k) = x;
            // One replaced word counts as two edits: in ten against ten, 1 - 2/20 = 0.9.
            if (x >= n && y >= m)
                return 1 - static_cast<double>(d) / static_cast<double>(n + m);
        }
    }
    return 0;
}

}
