/*
 * Compares a misspelt word with each suggestion in lower case, keeps the near ones and puts them
 * in a new order. rank_english_suggestions decodes both to code points, skips empty,
 * control-bearing and distant candidates, and gives each survivor a distance from osa_distance and
 * a class from english_typo_class. The sort uses those two numbers and then the input position.
 * The output holds the input strings unchanged, so lowering affects only the comparison.
 */
#include "proof/hunspell/english_ranking.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/hunspell/hunspell_engine.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace calvera::proof::hunspell {

namespace {

// The edit distance is never smaller than the difference in length, so this test only spares
// hopeless candidates the table in osa_distance.
constexpr std::size_t kMaxLengthDifference = 3;
constexpr std::size_t kMaxDistance = 2;


struct Key {
    int row;
    double x;
};

// Only lower-case ASCII letters have a key, so text must be lowered first. The offsets imitate the
// stagger of the rows: 's' is at index 1 of row 1, so its x is 1.25, which english_typo_class
// finds close to 'w' at 1.0 in row 0.
std::optional<Key> key_of(char32_t c)
{
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr double kOffsets[] = {0.0, 0.25, 0.75};
    for (int row = 0; row < 3; ++row) {
        // The range test must precede the cast: U+0161 cut to one byte would be 0x61 and pass for
        // 'a'.
        const auto at = c < 0x80 ? kRows[row].find(static_cast<char>(c)) : std::string_view::npos;
        if (at != std::string_view::npos)
            return Key{row, static_cast<double>(at) + kOffsets[row]};
    }
    return std::nullopt;
}

// `longer` is `shorter` with one character more.
bool one_extra(std::u32string_view longer, std::u32string_view shorter)
{
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i])
        ++i;
    return longer.substr(i + 1) == shorter.substr(i);
}

bool has_control(std::u32string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

}

std::size_t osa_distance(std::u32string_view a, std::u32string_view b)
{
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::size_t> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap extends the cell two back on both sides. For "teh" and "the", cell (3, 3)
            // takes cell (1, 1), which is 0, plus 1, where substitutions alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(n, m);
}

int english_typo_class(std::u32string_view w, std::u32string_view c)
{
    const std::size_t n = w.size(), m = c.size();
    if (n == m + 1 && one_extra(w, c)) {
        // Looks for an equal pair whose first letter can go: "helllo" loses index 2 and becomes
        // "hello", class 0. An extra letter that repeats no neighbour ends in class 4.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            if (w[k] != w[k + 1])
                continue;
            std::u32string removed(w);
            removed.erase(k, 1);
            if (removed == c)
                return 0;
        }
        return 4;
    }
    if (n != m)
        return m == n + 1 && one_extra(c, w) ? 2 : 4;
    std::vector<std::size_t> diff;
    for (std::size_t i = 0; i < n; ++i) {
        if (w[i] != c[i])
            diff.push_back(i);
    }
    if (diff.size() == 1) {
        const auto a = key_of(w[diff[0]]);
        const auto b = key_of(c[diff[0]]);
        if (a && b && std::abs(a->row - b->row) <= 1 && std::abs(a->x - b->x) <= 1.0)
            return 3;
        return 4;
    }
    if (diff.size() == 2 && diff[1] == diff[0] + 1 && w[diff[0]] == c[diff[1]] && w[diff[1]] == c[diff[0]])
        return 1;
    return 4;
}

std::vector<std::string> rank_english_suggestions(std::string_view word, const std::vector<std::string>& suggestions)
{
    const std::u32string lower_word = base::utf8::to_u32(base::unicode_lower(word));
    struct Ranked {
        std::size_t distance;
        int typo;
        std::size_t index;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const std::u32string s = base::utf8::to_u32(suggestions[i]);
        if (s.empty() || has_control(s))
            continue;
        const std::u32string lower = base::utf8::to_u32(base::unicode_lower(suggestions[i]));
        const std::size_t difference = lower.size() > lower_word.size() ? lower.size() - lower_word.size()
                                                                          : lower_word.size() - lower.size();
        if (difference > kMaxLengthDifference)
            continue;
        const std::size_t distance = osa_distance(lower_word, lower);
        if (distance > kMaxDistance)
            continue;
        ranked.push_back({distance, english_typo_class(lower_word, lower), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.typo != b.typo)
            return a.typo < b.typo;
        return a.index < b.index;
    });
    std::vector<std::string> out;
    for (const Ranked& r : ranked) {
        if (out.size() == kMaxSuggestions)
            break;
        // Duplicates are compared as written, so "May" and "may" can both stay although they rank
        // with the same distance and class.
        if (std::find(out.begin(), out.end(), suggestions[r.index]) == out.end())
            out.push_back(suggestions[r.index]);
    }
    return out;
}

}
