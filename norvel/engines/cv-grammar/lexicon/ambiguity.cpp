/*
 * Judges whether a bare word has several likely readings. judge_readings filters the rows, merges
 * those that share a group key, turns the summed priors into probabilities, sorts the groups and
 * keeps those above the floor. It then finds the marks that tell the kept readings apart and runs
 * an ordered chain of rules, where the first match gives the verdict. The counts c, n, m and k are
 * taken between these steps and feed dropped_count, so moving a step changes the numbers.
 */
#include "engines/cv-grammar/lexicon/ambiguity.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/reading_display.h"
#include "engines/cv-grammar/lexicon/text_scalars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace calvera::cvgrammar {

namespace {

// Used when the pack has no part-of-speech table to say which classes are closed.
constexpr std::array<std::string_view, 8> kClosedClasses = {"numeral",     "pronoun",     "particle",     "relative",
                                                             "conjunction", "preposition", "interjection", "demonstrative"};

constexpr double kUniformPriorTolerance = 1e-9;

struct WeighedGroup {
    ReadingGroup group;
    double probability = 0.0;
};

// The grouping key: the form without the marks after its last letter, which are the case ending
// that the sentence, not the word, decides.
std::string group_key(std::string_view vocalized, bool strip_final_marks)
{
    if (!strip_final_marks)
        return std::string(vocalized);
    // Two forms of one noun ending in damma and in dammatan get the same key. A shadda on the last
    // letter is stripped as well, and a form made of marks alone gets an empty key.
    const std::vector<TextScalar> scalars = text_scalars(vocalized);
    std::size_t end = scalars.size();
    while (end > 0 && (is_mark(scalars[end - 1].c) || scalars[end - 1].c == 0x0670))
        --end;
    return std::string(vocalized.substr(0, end == 0 ? 0 : scalars[end - 1].at + scalars[end - 1].length));
}

double positive_part(double p) { return p > 0.0 ? p : 0.0; }  // NaN and negatives count as nothing

// IEEE 754 totalOrder as an integer key, so that NaNs sort apart instead of breaking the sort.
std::int64_t total_order_key(double value)
{
    const auto bits = std::bit_cast<std::int64_t>(value);
    // Flipping the lower 63 bits of a negative value makes larger magnitudes sort lower; -0.0
    // becomes -1, just under +0.0 at 0.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

std::vector<WeighedGroup> readings_above_floor(const std::vector<WeighedGroup>& sorted, const AmbiguityPolicy& policy)
{
    std::vector<WeighedGroup> out;
    for (const WeighedGroup& g : sorted) {
        // The probability is narrowed to float because the floor is one: 1.0 / 5 as a double is
        // slightly below 0.2F and would be dropped, while as a float it is equal and stays. NaN
        // fails the test and is dropped.
        if (static_cast<float>(g.probability) >= policy.min_probability)
            out.push_back(g);
    }
    return out;
}

bool is_closed(const std::string& pos, const std::set<std::string>* closed_pos)
{
    // A set from the pack replaces the built-in table entirely, even when it is empty.
    if (closed_pos)
        return closed_pos->contains(pos);
    return std::find(kClosedClasses.begin(), kClosedClasses.end(), pos) != kClosedClasses.end();
}

}

std::vector<PackReading> filter_judged_readings(const std::vector<PackReading>& readings, const AmbiguityPolicy& policy, bool article_prefix)
{
    std::vector<PackReading> out;
    for (const PackReading& r : readings) {
        if (r.ambiguity_class == "case-only")
            continue;
        if (policy.drop_verbs_after_article && article_prefix && r.pos == "verb")
            continue;
        out.push_back(r);
    }
    return out;
}

bool readings_share_pos(const std::vector<WordReading>& readings)
{
    // An empty list gives true, and front() is then never called.
    return std::all_of(readings.begin(), readings.end(), [&](const WordReading& r) { return r.pos == readings.front().pos; });
}

std::optional<WordReadings> judge_readings(std::string_view surface, std::string_view skeleton, std::string_view lookup_skeleton,
                                           const JudgeContext& context, const AmbiguityPolicy& policy, const std::vector<PackReading>& readings)
{
    if (readings.empty())
        return std::nullopt;
    const std::size_t c = readings.size();
    const std::vector<PackReading> filtered = filter_judged_readings(readings, policy, context.article_prefix);
    const std::size_t n = filtered.size();

    // At most 64 rows per skeleton: a linear search of the groups is cheaper than hashing.
    std::vector<WeighedGroup> groups;
    for (const PackReading& r : filtered) {
        std::string key = group_key(r.vocalized, policy.strip_final_marks);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const WeighedGroup& g) { return g.group.key == key; });
        if (found == groups.end()) {
            groups.push_back({ReadingGroup{r, r.prior, std::move(key)}, 0.0});
            continue;
        }
        PackReading& rep = found->group.reading;
        rep.prior += r.prior;
        // rep.prior already holds the running sum, so the best single prior is tracked apart. Rows
        // with priors 0.2 and 0.5 give a sum of 0.7 and take the ids, form and gloss of the
        // second; on a tie the earlier row stays.
        if (r.prior > found->group.max_prior) {
            found->group.max_prior = r.prior;
            rep.id = r.id;
            rep.lexeme_id = r.lexeme_id;
            rep.form_id = r.form_id;
            rep.best_mark_pos = r.best_mark_pos;
            rep.vocalized = r.vocalized;
            rep.pos = r.pos;
            rep.gloss_en = r.gloss_en;
            rep.best_mark = r.best_mark;
        }
    }
    const std::size_t m = groups.size();

    // Only neighbours are compared, and zero or one group counts as uniform. A NaN prior makes the
    // comparison false, so the list is then not uniform.
    bool uniform = true;
    for (std::size_t i = 1; i < m && uniform; ++i)
        uniform = std::abs(groups[i - 1].group.reading.prior - groups[i].group.reading.prior) < kUniformPriorTolerance;
    double total = -0.0;
    for (const WeighedGroup& g : groups)
        total += positive_part(g.group.reading.prior);
    // The scope is checked over the unfiltered readings. priors_complete is only reported to the
    // caller; neither the probabilities nor the verdict use it.
    const auto& scope = readings.front().prior_scope;
    const bool same_scope = scope && std::all_of(readings.begin(), readings.end(), [&](const PackReading& r) { return r.prior_scope == scope; });
    const bool priors_complete = same_scope && !context.priors_none && std::isfinite(total) && total > 0.0;
    const bool uniform_priors = uniform || context.priors_none;
    for (WeighedGroup& g : groups) {
        // Sums of 3, 1 and 1 give 0.6, 0.2 and 0.2. With uniform priors or a total of zero, each
        // of m groups gets 1/m instead, which avoids a division by zero.
        g.probability = uniform_priors || !(total > 0.0) ? 1.0 / static_cast<double>(std::max<std::size_t>(m, 1))
                                                         : positive_part(g.group.reading.prior) / total;
    }
    if (m >= 2) {
        std::stable_sort(groups.begin(), groups.end(), [](const WeighedGroup& a, const WeighedGroup& b) {
            const std::int64_t ka = total_order_key(a.probability);
            const std::int64_t kb = total_order_key(b.probability);
            // Integer keys give a strict order even with NaN, which a plain comparison of doubles
            // would not. Equal probabilities fall back to the byte order of the form, so the
            // result does not depend on the input order of distinct forms.
            if (ka != kb)
                return ka > kb;
            return a.group.reading.vocalized < b.group.reading.vocalized;
        });
    }

    std::vector<WeighedGroup> kept = readings_above_floor(groups, policy);
    // Counted before the cut to kMaxKeptReadings, so groups lost to that cut do not show up in
    // dropped_count.
    const std::size_t k = kept.size();
    if (kept.size() > kMaxKeptReadings)
        kept.resize(kMaxKeptReadings);

    const std::uint64_t letters = base::utf8::scalar_count(lookup_skeleton);
    std::vector<std::optional<std::vector<MarkAt>>> mark_lists;
    for (const WeighedGroup& g : kept)
        mark_lists.push_back(mark_list(g.group.reading.vocalized, letters));

    WordReadings out;
    out.surface = std::string(surface);
    out.skeleton = std::string(skeleton);
    out.lookup_skeleton = std::string(lookup_skeleton);
    out.prefix_letters = context.prefix_letters;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PackReading& r = kept[i].group.reading;
        WordReading w;
        w.id = r.id;
        w.lexeme_id = r.lexeme_id;
        w.form_id = r.form_id;
        if (r.best_mark_pos && *r.best_mark_pos >= 0)
            w.best_mark_pos = r.best_mark_pos;
        w.vocalized = r.vocalized;
        w.pos = r.pos;
        w.gloss_en = r.gloss_en;
        w.marks = distinguishing_marks(mark_lists, i, letters);
        // Up to here letters are counted in the lookup skeleton; with two prefix letters, letter 1
        // of the stem becomes letter 3 of the surface word.
        for (MarkAt& mark : w.marks)
            mark.letter += context.prefix_letters;
        w.best_mark = r.best_mark;
        w.probability = static_cast<float>(kept[i].probability);
        out.readings.push_back(std::move(w));
    }

    const float top = out.readings.empty() ? 0.0F : out.readings[0].probability;
    const float second = out.readings.size() < 2 ? 0.0F : out.readings[1].probability;
    const auto marked = static_cast<std::uint64_t>(
        std::count_if(out.readings.begin(), out.readings.end(), [](const WordReading& r) { return !r.marks.empty(); }));
    // This is (c - n) rows filtered out plus (m - k) groups under the floor; rows merged into a
    // group are not counted. With c = 10, n = 8, m = 5 and k = 3 it gives 4. Adding first keeps
    // the unsigned arithmetic from wrapping.
    out.dropped_count = c + m - n - k;
    out.top_probability = top;
    out.uniform_priors = uniform_priors;
    out.priors_complete = priors_complete;

    // One closed-class reading among those kept is enough.
    const bool closed = policy.closed_class_rule && std::any_of(out.readings.begin(), out.readings.end(), [&](const WordReading& r) {
                            return is_closed(r.pos, context.closed_pos);
                        });
    const std::uint64_t kept_count = out.readings.size();
    // This must come first: with the default floor of 0.2, six uniform groups get 0.167 each and
    // all are dropped, and the empty list would otherwise come out Clear through min_readings.
    if (uniform_priors && m > policy.max_groups_without_priors)
        out.verdict = ReadingVerdict::Unsure;
    else if (closed || kept_count < policy.min_readings || top >= policy.settled_probability)
        out.verdict = ReadingVerdict::Clear;
    else if (marked < policy.min_marked_readings)
        out.verdict = ReadingVerdict::Unsure;
    else if (letters < policy.min_stem_letters)
        out.verdict = ReadingVerdict::Unsure;
    else if (policy.min_margin && top - second > *policy.min_margin)
        out.verdict = ReadingVerdict::Clear;
    else if (policy.same_pos_rule)
        out.verdict = readings_share_pos(out.readings) ? ReadingVerdict::Clear : ReadingVerdict::Ambiguous;
    else
        out.verdict = ReadingVerdict::Ambiguous;
    return out;
}

}
