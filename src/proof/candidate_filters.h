#pragma once

// The gates a suggestion generator's candidates pass before they are offered. Each keeps the
// candidates' order and only the first occurrence of a text, and is asked one candidate at a
// time, so a generator can stop as soon as it has taken enough. A filter is made fresh for each
// suggestion run.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace calvera::proof {

// Optimal string alignment over code points: one insertion, deletion, substitution or swap of
// two neighbouring characters costs 1, and no part is edited twice.
[[nodiscard]] std::size_t suggestion_edit_distance(std::u32string_view a, std::u32string_view b);

// Non-empty candidates, each once, byte for byte.
class UniqueCandidates {
public:
    [[nodiscard]] bool admit(std::string_view candidate);

private:
    std::unordered_set<std::string> m_seen;
};

// Candidates that are a plausible correction of the word: compared in lower case, at most three
// characters longer or shorter and fewer than four edits away. Text with control characters is
// never offered. The candidate is yielded as written.
class NearCandidates {
public:
    // `word`: the word's characters, already in lower case.
    explicit NearCandidates(std::u32string word) : m_word(std::move(word)) {}
    [[nodiscard]] bool admit(std::string_view candidate);

private:
    std::u32string m_word;
    UniqueCandidates m_unique;
};

// Candidates that appear in the allowed list.
class ListedCandidates {
public:
    explicit ListedCandidates(std::vector<std::string> allowed) : m_allowed(std::move(allowed)) {}
    [[nodiscard]] bool admit(std::string_view candidate);

private:
    std::vector<std::string> m_allowed;
    UniqueCandidates m_unique;
};

// The first `limit` candidates the filter admits, in order; the rest are never looked at.
template <typename Filter, typename Range>
[[nodiscard]] std::vector<std::string> take_candidates(Filter& filter, const Range& candidates, std::size_t limit)
{
    std::vector<std::string> out;
    for (const auto& candidate : candidates) {
        if (out.size() >= limit)
            break;
        if (filter.admit(candidate))
            out.emplace_back(candidate);
    }
    return out;
}

}
