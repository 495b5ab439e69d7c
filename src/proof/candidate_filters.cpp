/*
 * Measures how far apart two texts are and decides, one candidate at a time, whether a suggestion
 * passes. NearCandidates and ListedCandidates apply their own test first and then ask their
 * UniqueCandidates member, so a text they reject is not remembered. That memory lasts as long as
 * the object, so an answer depends on earlier calls.
 */
#include "proof/candidate_filters.h"

#include "base/case_map.h"
#include "base/utf8.h"

#include <algorithm>

namespace calvera::proof {

namespace {

std::u32string code_points(std::string_view text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        base::utf8::Decoded d = base::utf8::decode(text, at);
        out.push_back(d.scalar);
        at += d.length;
    }
    return out;
}

bool has_control_character(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        base::utf8::Decoded d = base::utf8::decode(text, at);
        if (d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F))
            return true;
        at += d.length;
    }
    return false;
}

}

std::size_t suggestion_edit_distance(std::u32string_view a, std::u32string_view b)
{
    if (a.empty())
        return b.size();
    if (b.empty())
        return a.size();
    // One flat table with row i at i * w: d[i * w + j] is the cost of turning the first i
    // characters of a into the first j of b.
    const std::size_t w = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i * w] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + cost});
            // A swap builds on the cell two rows up and two columns back: "form" against "from"
            // costs 1 instead of two substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    }
    return d[a.size() * w + b.size()];
}

bool UniqueCandidates::admit(std::string_view candidate)
{
    return !candidate.empty() && m_seen.emplace(candidate).second;
}

bool NearCandidates::admit(std::string_view candidate)
{
    if (candidate.empty() || has_control_character(candidate))
        return false;
    // Lowering serves the distance only. The text as written goes to m_unique, so "Word" and
    // "word" can both be admitted.
    const std::u32string lowered = code_points(base::unicode_lower(candidate));
    const std::size_t longer = std::max(lowered.size(), m_word.size());
    const std::size_t shorter = std::min(lowered.size(), m_word.size());
    // The length test comes first: it bounds the distance from below at no cost.
    if (longer - shorter > 3 || suggestion_edit_distance(m_word, lowered) >= 4)
        return false;
    return m_unique.admit(candidate);
}

bool ListedCandidates::admit(std::string_view candidate)
{
    // The search is exact, so a candidate that differs from a listed text only in case is refused.
    if (std::find(m_allowed.begin(), m_allowed.end(), candidate) == m_allowed.end())
        return false;
    return m_unique.admit(candidate);
}

}
