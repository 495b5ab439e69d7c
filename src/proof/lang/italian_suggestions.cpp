/*
 * Builds corrections for one Italian word from a Hunspell-style dictionary. The lower-cased word
 * goes through passes that generate spellings, from case and accent fixes to replacement pairs,
 * splits and single-letter edits, and a Collector keeps those the dictionary knows, each with a
 * cost where lower is better. When these give too few cheap results, a slower search compares the
 * word with inflected forms of similar stems. The kept candidates are then ranked by cost, given
 * the case of the original word and cut to the limit.
 */
#include "proof/lang/italian_suggestions.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;
using hunspell::AffixDictionary;
using hunspell::CaseShape;

constexpr std::size_t kMaxWordChars = 40;
// The number of accent variants grows quickly with word length: ten letters with one alternative
// each give 10 + 45 + 120 + 210 = 385 variants of up to four changes, and larger groups give far
// more.
constexpr std::size_t kMaxVariants = 4096;
constexpr std::size_t kMaxAccentChanges = 4;
constexpr std::size_t kPoolSize = 48;

constexpr std::u32string_view kBuiltinAlphabet = U"aeiortnslcdupmghfbqvàèéìòóùz";

// The size is written out, so it must change with the list: too small does not compile, and too
// large fills the end with empty entries.
constexpr std::array<std::string_view, 87> kFunctionWords = {
    "a",     "e",     "è",     "di",    "da",    "in",    "con",   "su",    "per",   "tra",   "fra",   "che",
    "chi",   "cui",   "non",   "si",    "ci",    "vi",    "ne",    "più",   "meno",  "molto", "tanto", "come",
    "dove",  "quando", "mai",  "qui",   "qua",   "lì",    "là",    "ogni",  "altro", "tutto", "questo", "quello",
    "bene",  "male",  "anche", "ancora", "sempre", "già", "poi",   "ed",    "od",    "ad",    "un",    "uno",
    "una",   "il",    "lo",    "la",    "i",     "gli",   "le",    "del",   "al",    "dal",   "nel",   "sul",
    "col",   "pel",   "allo",  "dello", "nello", "sullo", "della", "alla",  "dalla", "nella", "sulla", "degli",
    "agli",  "dagli", "negli", "sugli", "delle", "alle",  "dalle", "nelle", "sulle", "dei",   "ai",    "dai",
    "nei",   "sui",   "coi",
};

constexpr std::array<std::string_view, 23> kClitics = {
    "mi", "ti", "si", "ci", "vi", "ne", "lo", "la", "li", "le", "me", "te",
    "è",  "gli", "lui", "lei", "noi", "voi", "che", "loro", "cosa", "come", "dove",
};

std::u32string to_u32(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (const auto c : text)
        utf8::append(out, c);
    return out;
}

bool contains(std::span<const std::string_view> list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

struct Candidate {
    std::uint32_t cost = 0;
    // The number of the keep call that set the cost; it is the last tie-breaker in the ranking.
    std::uint64_t order = 0;
};

class Collector {
public:
    Collector(const AffixDictionary& dict, std::string lower)
        : m_dict(dict), m_lower(std::move(lower))
    {
        // Words flagged as forbidden or not to be suggested are treated as unknown, so offer
        // cannot let them through.
        m_exclude = dict.forbidden_flags;
        m_exclude.low |= dict.nosuggest_flags.low;
        m_exclude.high |= dict.nosuggest_flags.high;
    }

    [[nodiscard]] bool known(std::string_view text) const { return hunspell::word_known(m_dict, text, m_exclude); }

    void keep(const std::string& text, std::uint32_t cost)
    {
        // The counter rises on each call, so no two entries share an order. An entry is replaced
        // only by a strictly lower cost; at equal cost the earlier one stays.
        ++m_counter;
        auto [it, inserted] = m_table.try_emplace(text, Candidate{cost, m_counter});
        if (!inserted && it->second.cost > cost)
            it->second = {cost, m_counter};
    }

    // Every part of the candidate must be a word; a part known only capitalised costs one more.
    void offer(const std::string& text, std::uint32_t cost)
    {
        // A spelling is judged once, at its first offer: if it arrives at cost 10 and again at 15,
        // the second is dropped without another dictionary lookup. The word itself is refused,
        // which is why the case fixes call keep directly.
        if (text.empty() || text == m_lower || !m_seen.insert(text).second)
            return;
        std::string joined;
        std::size_t start = 0;
        while (start <= text.size()) {
            const auto end = std::min(text.find(' ', start), text.size());
            const auto part = std::string_view(text).substr(start, end - start);
            if (start > 0)
                joined.push_back(' ');
            if (known(part)) {
                joined += part;
            } else if (const auto cap = hunspell::capitalize_first_letter(part); known(cap)) {
                joined += cap;
                // A single-letter replacement that turns out to be a proper name thus costs 17
                // instead of 16 and no longer counts as cheap.
                ++cost;
            } else {
                return;
            }
            start = end + 1;
        }
        keep(joined, cost);
    }

    [[nodiscard]] std::size_t cheap_count() const
    {
        // The bound of 16 takes in all plain single-letter edits but leaves out splits into two
        // ordinary words, which cost 18.
        return static_cast<std::size_t>(
            std::count_if(m_table.begin(), m_table.end(), [](const auto& entry) { return entry.second.cost <= 16; }));
    }

    [[nodiscard]] const std::unordered_map<std::string, Candidate>& table() const { return m_table; }
    [[nodiscard]] const std::string& lower() const { return m_lower; }

private:
    const AffixDictionary& m_dict;
    std::string m_lower;
    hunspell::FlagSet m_exclude;
    std::unordered_set<std::string> m_seen;
    std::unordered_map<std::string, Candidate> m_table;
    std::uint64_t m_counter = 0;
};

std::vector<char32_t> alternatives_of(const AffixDictionary& dict, char32_t c)
{
    std::vector<char32_t> out;
    for (const auto& group : dict.map_groups) {
        if (std::find(group.begin(), group.end(), c) == group.end())
            continue;
        for (const auto member : group)
            if (member != c)
                out.push_back(member);
    }
    return out;
}

std::uint32_t accent_cost(char32_t from, char32_t to)
{
    // Adding a missing accent is cheapest, as in "perche" to "perché" (4); swapping one accented
    // letter for another, as in "perchè" to "perché", costs 7, and dropping an accent costs 11.
    const bool from_ascii = from < 0x80;
    const bool to_ascii = to < 0x80;
    if (from_ascii && !to_ascii)
        return 4;
    if (from_ascii == to_ascii)
        return 7;
    return 11;
}

struct Variant {
    std::u32string text;
    std::uint32_t cost;
};

// Depth first over the positions, each first kept and then changed to each alternative.
void accent_variants(const std::vector<std::vector<char32_t>>& alternatives, std::u32string& text, std::size_t at,
                     std::size_t changes, std::uint32_t cost, std::vector<Variant>& out)
{
    if (out.size() >= kMaxVariants)
        return;
    if (at == text.size()) {
        // The unchanged word also arrives here and is left out.
        if (changes > 0)
            out.push_back({text, cost});
        return;
    }
    accent_variants(alternatives, text, at + 1, changes, cost, out);
    if (changes >= kMaxAccentChanges)
        return;
    const char32_t original = text[at];
    for (const auto alternative : alternatives[at]) {
        if (out.size() >= kMaxVariants)
            break;
        text[at] = alternative;
        accent_variants(alternatives, text, at + 1, changes + 1, cost + accent_cost(original, alternative), out);
    }
    // `text` is one buffer shared by the whole recursion, so the letter must be put back before
    // returning, or the caller's remaining variants would start from a changed word.
    text[at] = original;
}

char32_t simple_lower(char32_t c)
{
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::size_t mismatch_position(std::u32string_view candidate, std::u32string_view lower)
{
    const auto shorter = std::min(candidate.size(), lower.size());
    for (std::size_t i = 0; i < shorter; ++i)
        if (candidate[i] != lower[i])
            return i;
    // When one text is the beginning of the other, the result is the length of the word, whichever
    // of the two is shorter.
    return lower.size();
}

}

char32_t fold_letter(const AffixDictionary& dict, char32_t c)
{
    const char32_t lower = simple_lower(c);
    // The first letter of the first group that holds `c` stands for the whole group, so two
    // letters that share that group compare equal after folding.
    for (const auto& group : dict.map_groups)
        if (!group.empty() && std::find(group.begin(), group.end(), lower) != group.end())
            return group.front();
    return lower;
}

// Edit distance in half steps: an insertion, a deletion, a swap of neighbours or a substitution
// costs 2, and a substitution within one letter group costs 1. "csa" and "casa" are 2 apart. The
// result is capped at 5, which means more than two full edits.
unsigned weighted_distance(const AffixDictionary& dict, std::u32string_view a, std::u32string_view b)
{
    // Three rows are enough: the swap of neighbours looks two rows back, the other edits one.
    std::vector<unsigned> before(b.size() + 1);
    std::vector<unsigned> previous(b.size() + 1);
    std::vector<unsigned> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<unsigned>(2 * j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = static_cast<unsigned>(2 * i);
        unsigned smallest = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            unsigned substitution = 2;
            if (a[i - 1] == b[j - 1])
                substitution = 0;
            else if (fold_letter(dict, a[i - 1]) == fold_letter(dict, b[j - 1]))
                substitution = 1;
            unsigned best = std::min({previous[j - 1] + substitution, previous[j] + 2, row[j - 1] + 2});
            if (i > 1 && j > 1 && a[i - 2] == b[j - 1] && a[i - 1] == b[j - 2])
                best = std::min(best, before[j - 2] + 2);
            row[j] = best;
            smallest = std::min(smallest, best);
        }
        // Stopping here is sound even with swaps: if this whole row is above 4, the row before it
        // holds at least 3 everywhere, so a swap that starts there reaches 5 or more.
        if (smallest > 4)
            return 5;
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return std::min(previous[b.size()], 5u);
}

std::vector<std::string> italian_suggestions(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    const auto trimmed = base::trim_whitespace(word);
    const auto n = utf8::scalar_count(trimmed);
    // A zero limit must be refused here, since the loop at the end compares the size with the
    // limit after adding an entry and would never stop at zero. A non-empty word is also needed
    // for the reads of chars[0] below.
    if (limit == 0 || n == 0 || n > kMaxWordChars || dict.stem_count() == 0)
        return {};
    for (const auto c : to_u32(trimmed))
        if (base::is_unicode_whitespace(c))
            return {};
    const auto shape = hunspell::case_shape(trimmed);
    const auto lower = base::unicode_lower(trimmed);
    const auto chars = to_u32(lower);
    Collector collector(dict, lower);

    // Case fixes.
    if (collector.known(lower) && lower != trimmed) {
        collector.keep(lower, 0);
    } else if (const auto cap = hunspell::capitalize_first_letter(lower); collector.known(cap) && cap != trimmed) {
        collector.keep(cap, 0);
    }

    // Accent variants.
    std::vector<std::vector<char32_t>> alternatives;
    alternatives.reserve(chars.size());
    for (const auto c : chars)
        alternatives.push_back(alternatives_of(dict, c));
    std::vector<Variant> variants;
    auto scratch = chars;
    accent_variants(alternatives, scratch, 0, 0, 0, variants);
    // Cheapest first, because offer lets the first cost for a spelling stand; the stable sort
    // keeps the order of generation among equals.
    std::stable_sort(variants.begin(), variants.end(), [](const Variant& x, const Variant& y) { return x.cost < y.cost; });
    for (const auto& variant : variants)
        collector.offer(to_utf8(variant.text), variant.cost);

    // Replacement pairs.
    for (const auto& [from, to] : dict.replacements) {
        // An empty pattern would be found again at the same position without end.
        if (from.empty())
            continue;
        // Each occurrence is replaced on its own, so a word containing the pattern twice gives two
        // candidates, not one with both changed.
        for (auto at = lower.find(from); at != std::string::npos; at = lower.find(from, at + from.size()))
            collector.offer(lower.substr(0, at) + to + lower.substr(at + from.size()), 10);
    }

    // A run-together word split in two.
    for (std::size_t p = 1; p < chars.size(); ++p) {
        const auto left = to_utf8(std::u32string_view(chars).substr(0, p));
        const auto right = to_utf8(std::u32string_view(chars).substr(p));
        const auto right_chars = chars.size() - p;
        // A short function word in front or a clitic behind makes a split more likely, so "lacasa"
        // gives "la casa" at 12. Two other parts need at least three letters each and cost 18.
        if (contains(kFunctionWords, left) && right_chars > 2)
            collector.offer(left + " " + right, 12);
        else if (p >= 3 && contains(kClitics, right))
            collector.offer(left + " " + right, 12);
        else if (p >= 3 && right_chars >= 3)
            collector.offer(left + " " + right, 18);
    }

    // Single-letter edits.
    const std::u32string alphabet = dict.try_text.empty() ? std::u32string(kBuiltinAlphabet) : to_u32(dict.try_text);
    const std::u32string_view view(chars);
    if (chars.size() > 1) {
        for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
            // Swapping equal letters would give the word back.
            if (chars[i] == chars[i + 1])
                continue;
            auto swapped = chars;
            std::swap(swapped[i], swapped[i + 1]);
            collector.offer(to_utf8(swapped), 14);
        }
    }
    for (std::size_t i = 0; i < chars.size(); ++i)
        collector.offer(to_utf8(std::u32string(view.substr(0, i)) + std::u32string(view.substr(i + 1))), 15);
    // Insertions and replacements make up nearly all the lookups: with the built-in alphabet of 28
    // letters, an eight-letter word gives 9 × 28 = 252 insertions and up to 224 replacements,
    // against 8 deletions and at most 7 swaps.
    for (std::size_t i = 0; i <= chars.size(); ++i)
        for (const auto letter : alphabet)
            collector.offer(to_utf8(std::u32string(view.substr(0, i)) + letter + std::u32string(view.substr(i))), 15);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        for (const auto letter : alphabet) {
            if (letter == chars[i])
                continue;
            auto replaced = chars;
            replaced[i] = letter;
            collector.offer(to_utf8(replaced), 16);
        }
    }

    // Dictionary neighbours sharing letter pairs with the word.
    if (collector.cheap_count() < limit) {
        auto pairs_of = [&](std::u32string_view text) {
            std::vector<std::pair<char32_t, char32_t>> pairs;
            // The leading space makes the first letter count as a pair of its own, so a text has
            // as many pairs as letters: "casa" gives " c", "ca", "as" and "sa".
            char32_t previous = U' ';
            for (const auto c : text) {
                const auto folded = fold_letter(dict, c);
                pairs.emplace_back(previous, folded);
                previous = folded;
            }
            return pairs;
        };
        const auto word_pairs_list = pairs_of(chars);
        const std::set<std::pair<char32_t, char32_t>> word_pairs(word_pairs_list.begin(), word_pairs_list.end());

        std::vector<char32_t> initials{chars[0]};
        for (const auto alternative : alternatives[0])
            initials.push_back(alternative);
        // The loop below appends to `initials`, which would invalidate its iterators, so it walks
        // a copy.
        const auto lower_initials = initials;
        for (const auto c : lower_initials)
            for (const auto u : to_u32(upper_char(c)))
                initials.push_back(u);
        std::sort(initials.begin(), initials.end());
        // Without this a repeated letter would scan the same stems twice and could fill the pool
        // with duplicates.
        initials.erase(std::unique(initials.begin(), initials.end()), initials.end());

        struct Pooled {
            // A view, so the stem's text must stay alive until the forms are expanded below.
            std::string_view stem;
            long score;
        };
        std::vector<Pooled> pool;
        for (const auto initial : initials) {
            auto cursor = hunspell::word_list_lower_bound(dict, utf8::encode(initial));
            while (const auto stem = cursor.step()) {
                const auto entry = to_u32(*stem);
                long shared = 0;
                for (const auto& pair : pairs_of(entry))
                    if (word_pairs.contains(pair))
                        ++shared;
                if (shared < 2)
                    continue;
                const long m = static_cast<long>(entry.size());
                const long length_gap = std::labs(m - static_cast<long>(n));
                // Shared pairs earn 4, each further letter of the stem costs 3, and a length gap
                // beyond four costs 2 a letter. For "caza", the stem "casa" shares " c" and "ca"
                // and scores 8 - 6 = 2; a five-letter stem sharing two pairs scores -1 and is
                // dropped.
                const long score = 4 * shared - 3 * std::max(m - shared, 0L) - 2 * std::max(length_gap - 4, 0L);
                if (score <= 0)
                    continue;
                if (pool.size() < kPoolSize) {
                    pool.push_back({*stem, score});
                    continue;
                }
                auto lowest = std::min_element(pool.begin(), pool.end(),
                                               [](const Pooled& x, const Pooled& y) { return x.score < y.score; });
                // A full pool takes a stem only when it beats the weakest, so among equal scores
                // the stems met first stay.
                if (score > lowest->score)
                    *lowest = {*stem, score};
            }
        }
        std::sort(pool.begin(), pool.end(), [](const Pooled& x, const Pooled& y) {
            // The stem breaks ties so that the order of expansion, and with it the order numbers
            // given by keep, is the same on each run.
            return x.score != y.score ? x.score > y.score : x.stem < y.stem;
        });
        for (const auto& pooled : pool) {
            for (const auto& form : hunspell::expand_word_forms(dict, pooled.stem)) {
                const auto form_lower = to_u32(base::unicode_lower(form));
                const long gap = static_cast<long>(form_lower.size()) - static_cast<long>(n);
                // A cheap test that loses nothing: three letters of difference need three
                // insertions or deletions, a distance of at least 6.
                if (std::labs(gap) > 2)
                    continue;
                const auto d = weighted_distance(dict, form_lower, chars);
                if (d >= 5 || form_lower == chars)
                    continue;
                // The distance is 1 to 4 here, giving costs of 23 to 32, behind single-letter
                // edits and two-part splits. A form that is already in the table keeps its lower
                // cost.
                collector.keep(form, 20 + 3 * d);
            }
        }
    }

    struct Ranked {
        // Points at a key of the collector's table, so nothing may be added to the table's owner
        // once ranking starts and the collector must outlive this list.
        const std::string* text;
        Candidate candidate;
        std::size_t mismatch;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(collector.table().size());
    for (const auto& [text, candidate] : collector.table())
        ranked.push_back({&text, candidate, mismatch_position(to_u32(text), chars)});
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
        if (x.candidate.cost != y.candidate.cost)
            return x.candidate.cost < y.candidate.cost;
        // At equal cost the candidate that differs from the word earliest comes first. The order
        // number then settles the rest, so the unordered table's iteration order cannot show in
        // the result.
        if (x.mismatch != y.mismatch)
            return x.mismatch < y.mismatch;
        return x.candidate.order < y.candidate.order;
    });
    std::vector<std::string> out;
    for (const auto& entry : ranked) {
        std::string shaped = *entry.text;
        if (shape == CaseShape::Capitalized)
            shaped = hunspell::capitalize_first_letter(shaped);
        else if (shape == CaseShape::Upper && n > 1)
            shaped = unicode_upper(shaped);
        // Candidates can become equal once the case is applied: "roma" and "Roma" both turn into
        // "ROMA". This also drops a case fix that leads back to the word as typed.
        if (shaped == trimmed || std::find(out.begin(), out.end(), shaped) != out.end())
            continue;
        out.push_back(std::move(shaped));
        if (out.size() == limit)
            break;
    }
    return out;
}

}
