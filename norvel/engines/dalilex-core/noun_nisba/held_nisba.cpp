/*
 * Settles the clash between a masdar in the dictionary and an abstract nisba that is spelled the
 * same. hold_nisba_for_masdar records such a nisba in the data set's held_nisbas under the word
 * and the masdar's key, and held_nisba_of later runs an analysis, looks up the same key and picks
 * one record. That map is shared and is reached only under its lock. Separately,
 * vowel_source_homograph finds a more fully vowelled twin of an entry, and
 * prune_abstract_nisba_readings removes abstract readings that plainer ones outweigh.
 */
#include "engines/dalilex-core/noun_nisba/held_nisba.h"

#include "engines/dalilex-core/noun_methods/entry_filters.h"
#include "engines/dalilex-core/noun_methods/row_queries.h"
#include "engines/dalilex-core/noun_nisba/ordering.h"
#include "engines/dalilex-core/nouns/entry_lemma.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include "base/utf8.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace calvera::dalilex::nouns {

namespace {

// Two missing values count as the same, one missing value does not.
bool same_value(const Row& a, const Row& b, std::string_view key)
{
    const json::Value* x = a.get(key);
    const json::Value* y = b.get(key);
    if (!x || !y)
        return !x && !y;
    return *x == *y;
}

// The whole row must equal a stored entry, so a generated reading that merely shares the bare
// lemma does not pass.
bool is_dictionary_entry(const NounDataSet& data, const Row& row)
{
    const auto found = data.lemma_bare_index.find(std::string(json_field_str(row, "lemma_bare")));
    if (found == data.lemma_bare_index.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](std::size_t i) { return i < data.entries.size() && data.entries[i] == row; });
}

bool piece_is_derived(std::string_view piece)
{
    for (std::string_view label : {"اسم فاعل", "اسم مفعول", "صيغة مبالغة", "منسوب"}) {
        if (piece.find(label) != std::string_view::npos)
            return true;
    }
    return false;
}

// Counts characters, not bytes, so a vowel that takes two bytes in UTF-8 adds one.
std::size_t mark_count(const std::vector<text::LetterCluster>& clusters)
{
    std::size_t n = 0;
    for (const auto& c : clusters)
        n += text::to_chars(c.marks).size();
    return n;
}

bool has(const text::LetterCluster& c, char32_t mark) { return text::to_chars(c.marks).find(mark) != std::u32string::npos; }

// A homograph whose marks could be a real spelling: one vowel at most per letter, no tanween
// (a lemma is written without a case ending), nothing on alef, and no sukun on a letter that
// lengthens the vowel before it.
bool well_formed(const std::vector<text::LetterCluster>& clusters)
{
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const auto& c = clusters[i];
        if (c.base == 0)
            return false;
        if (has(c, text::kFathatan) || has(c, text::kDammatan) || has(c, text::kKasratan))
            return false;
        const int vowels = has(c, text::kFatha) + has(c, text::kDamma) + has(c, text::kKasra) + has(c, text::kSukun);
        if (vowels > 1)
            return false;
        if (c.base == U'\u0627' && !c.marks.empty())
            return false;
        if (has(c, text::kSukun)) {
            if (c.base == U'\u0649')
                return false;
            // Waw after damma, like yeh after kasra below, only lengthens that vowel, so a sukun
            // on it marks no real spelling.
            if (i > 0 && c.base == U'\u0648' && has(clusters[i - 1], text::kDamma))
                return false;
            if (i > 0 && c.base == U'\u064A' && has(clusters[i - 1], text::kKasra))
                return false;
        }
    }
    return true;
}

// Works one way only: the candidate may add marks but must keep each one the entry has. Only the
// shared length is compared, so callers must make sure that the letters match first.
bool keeps_marks(const std::vector<text::LetterCluster>& entry, const std::vector<text::LetterCluster>& candidate)
{
    const std::size_t n = std::min(entry.size(), candidate.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::u32string marks = text::to_chars(candidate[i].marks);
        for (char32_t m : text::to_chars(entry[i].marks)) {
            if (marks.find(m) == std::u32string::npos)
                return false;
        }
    }
    return true;
}

// A missing or non-string fact reads as empty, so callers can compare without checking for it.
std::string fact_text(const WordAnalysis& a, const std::string& key)
{
    const auto found = a.extra.find(key);
    if (found == a.extra.end() || !found->second.is_string())
        return {};
    return std::string(found->second.str());
}

// True for an entry with more than two letters that ends in yeh with shadda and teh marbuta, and
// whose vocalised lemma agrees with the given one.
bool gives_nisba_lemma(const NounDataSet& data, const Row& entry, std::string_view lemma)
{
    const std::string v = entry_vocalized_lemma(data, entry);
    const auto clusters = text::letter_clusters(v);
    std::size_t letters = 0;
    for (const auto& c : clusters)
        letters += c.base != 0;
    if (letters <= 2 || clusters.size() < 2)
        return false;
    const auto& last = clusters.back();
    const auto& before = clusters[clusters.size() - 2];
    return last.base == U'\u0629' && before.base == U'\u064A' && has(before, text::kShadda) &&
           text::vocalized_forms_agree(v, lemma);
}

}

// The separator keeps neighbouring fields from running together, so "ab" and "c" differ from "a"
// and "bc". Storing and looking up both rely on this exact text, so a change here must serve both.
std::string masdar_key(const Row& entry)
{
    std::string key(json_field_str(entry, "lemma_bare"));
    for (std::string_view member : {"lemma_vocalized", "root", "pattern_id"}) {
        key += '\x1F';
        key += json_field_str(entry, member);
    }
    return key;
}

// Returns true when the candidate repeats an abstract reading already met or when a masdar among
// the readings agrees with it, and false when neither is found. True does not mean that a record
// was made: several paths below return it without storing anything.
bool hold_nisba_for_masdar(const NounDataSet& data, const Row& candidate, const std::vector<Row>& readings,
                           std::string_view word)
{
    const Row* holder = nullptr;
    for (const Row& x : readings) {
        const auto kind = json_field_str(x, "_nisba_kind");
        if (kind == "abstract" && json_field_str(x, "lemma_bare") == json_field_str(candidate, "lemma_bare") &&
            same_value(x, candidate, "_nisba_base") && json_field_str(x, "root") == json_field_str(candidate, "root") &&
            same_value(x, candidate, "_vocalized"))
            return true;
        if (!kind.empty() || !is_dictionary_entry(data, x))
            continue;
        if (combined_type_text(data, x).find("مصدر") == std::string::npos)
            continue;
        if (text::vocalized_forms_agree(entry_vocalized_lemma(data, x), json_field_str(candidate, "_vocalized"))) {
            holder = &x;
            // The first masdar that agrees becomes the holder, so the order of the readings
            // decides whose key is used.
            break;
        }
    }
    if (!holder)
        return false;
    // With no base, or with mere candidate evidence, the masdar still wins but nothing is kept
    // about the nisba.
    const std::string base(json_field_str(candidate, "_nisba_base"));
    if (base.empty() || json_field_str(candidate, "_lexicon_evidence") == "candidate")
        return true;
    const auto found = data.lemma_bare_index.find(text::strip_diacritics(base));
    if (found == data.lemma_bare_index.end() || found->second.empty())
        return true;
    // Turns false at the first type piece that is neither empty nor a derived label; held_nisba_of
    // uses it to rank such bases ahead.
    bool base_only_derived = true;
    for (std::size_t i : found->second) {
        for (const auto& piece : split_list(combined_type_text(data, data.entries[i]))) {
            if (!piece.empty() && !piece_is_derived(piece)) {
                base_only_derived = false;
                break;
            }
        }
        if (!base_only_derived)
            break;
    }
    std::string rule(json_field_str(candidate, "_nisba_rule"));
    if (rule.empty())
        rule = "held_nisba";
    // The data set is const here, yet this map is written through it, hence the lock. Equal
    // records collapse, so holding the same nisba twice is harmless.
    const std::lock_guard lock(data.held_nisbas_lock);
    data.held_nisbas[{std::string(word), masdar_key(*holder)}].insert({base, std::move(rule), base_only_derived});
    return true;
}

// The result refers either to the entry passed in or to a row of the data set, so it must not
// outlive them.
const Row& vowel_source_homograph(const NounDataSet& data, const Row& entry, const std::vector<std::size_t>& homographs,
                                  const std::function<std::string(const Row&)>& form_of)
{
    const auto own = text::letter_clusters(form_of(entry));
    std::size_t best_marks = mark_count(own);
    std::vector<ClusterMatch> candidates;
    RowCursor cursor;
    while (auto match = first_cluster_match(cursor, homographs, data.entries, form_of, own))
        candidates.push_back(std::move(*match));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Each candidate fits the entry, but an entry with few vowels may fit two that contradict
        // each other. One such pair leaves the vowels undecided, and the entry itself is returned.
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            if (i != j && !cluster_sequences_compatible(candidates[i].clusters, candidates[j].clusters))
                return entry;
        }
    }
    const Row* best = &entry;
    const bool entry_is_arabize = json_field_str(entry, "source") == "arabize";
    for (const auto& candidate : candidates) {
        // An arabize homograph may not lend vowels to an entry from another source, though an
        // arabize entry may borrow from any.
        if (!entry_is_arabize && json_field_str(*candidate.row, "source") == "arabize")
            continue;
        const std::size_t marks = mark_count(candidate.clusters);
        // More marks are required, not just as many, so ties keep the earlier choice: for an entry
        // with 1 mark and two acceptable candidates with 3 each, the first is returned.
        if (marks <= best_marks || !well_formed(candidate.clusters) || !keeps_marks(own, candidate.clusters))
            continue;
        best = candidate.row;
        best_marks = marks;
    }
    return *best;
}

std::optional<HeldNisbaChoice> held_nisba_of(const NounDataSet& data, const Row& entry,
                                             const std::function<void(std::string_view form)>& analyse)
{
    const std::string key = masdar_key(entry);
    std::vector<std::string> forms{entry_vocalized_lemma(data, entry)};
    // Both spellings are tried because records are filed under the word as it was analysed; an
    // identical one is not analysed twice.
    if (const std::string stored(json_field_str(entry, "lemma_vocalized")); stored != forms.front())
        forms.push_back(stored);
    std::set<HeldNisba> found;
    for (const auto& form : forms) {
        // The callback must run before the lock is taken, since an analysis that reaches
        // hold_nisba_for_masdar takes the same lock. Its records are found only if they were
        // stored under this very form.
        analyse(form);
        const std::lock_guard lock(data.held_nisbas_lock);
        if (const auto at = data.held_nisbas.find({form, key}); at != data.held_nisbas.end())
            found.insert(at->second.begin(), at->second.end());
    }
    if (found.empty())
        return std::nullopt;
    // False sorts before true, so a base with a non-derived type wins even when it is longer. Next
    // come fewer characters without diacritics, then the position of the rule; the base and rule
    // texts settle what is left, which makes the choice repeatable.
    const auto order_key = [&](const HeldNisba& h) {
        return std::make_tuple(h.base_only_derived, base::utf8::scalar_count(text::strip_diacritics(h.nisba_base)),
                               rule_position(data, h.nisba_rule), h.nisba_base, h.nisba_rule);
    };
    const HeldNisba* least = &*found.begin();
    for (const auto& h : found) {
        if (order_key(h) < order_key(*least))
            least = &h;
    }
    return HeldNisbaChoice{least->nisba_base, least->nisba_rule};
}

// Lower scores are better. Only readings is changed; others merely adds plain readings that can
// count against the abstract ones.
void prune_abstract_nisba_readings(const NounDataSet& data, std::vector<WordAnalysis>& readings,
                                   const std::vector<WordAnalysis>& others,
                                   const std::function<double(const WordAnalysis&)>& score_of)
{
    const auto abstract = [](const WordAnalysis& a) { return fact_text(a, "nisba_kind") == "abstract"; };
    const auto plain = [&](const WordAnalysis& a) { return !abstract(a) && fact_text(a, "nisba_rule").empty(); };
    // An abstract reading that needs a prefix and has only candidate evidence goes first, whatever
    // the plain readings score.
    std::erase_if(readings, [&](const WordAnalysis& a) {
        return abstract(a) && !a.prefix.empty() && fact_text(a, "lexicon_evidence") == "candidate";
    });
    if (std::none_of(readings.begin(), readings.end(), abstract))
        return;
    bool strong = false;
    bool weak = false;
    for (const std::vector<WordAnalysis>* list : {&std::as_const(readings), &others}) {
        for (const auto& a : *list) {
            if (!plain(a))
                continue;
            const double score = score_of(a);
            // A score of 0.5 is strong and weak at once, while exactly 1.0 is weak only, unless
            // the reading is a verb, where it is strong too.
            strong = strong || score < 1.0 || (a.pos == "verb" && score <= 1.0);
            weak = weak || score <= 1.0;
        }
    }
    if (!strong && !weak)
        return;
    const auto listed = [&](std::string_view bare) -> const std::vector<std::size_t>* {
        const auto found = data.lemma_bare_index.find(std::string(bare));
        // An empty list is treated like a missing one, so callers need only test the pointer.
        return found == data.lemma_bare_index.end() || found->second.empty() ? nullptr : &found->second;
    };
    std::erase_if(readings, [&](const WordAnalysis& a) {
        if (!abstract(a))
            return false;
        // Weak plain readings push out only candidates; it takes a strong one to threaten the
        // better attested abstract readings.
        if (!strong && fact_text(a, "lexicon_evidence") != "candidate")
            return false;
        // Without a suffix, an abstract reading whose base is itself listed stays.
        if (listed(text::strip_diacritics(fact_text(a, "base_lemma"))) && a.suffix.empty())
            return false;
        // It also stays when the dictionary has the lemma as an entry of its own with the nisba
        // ending.
        if (const auto* entries = listed(text::strip_diacritics(a.lemma))) {
            for (std::size_t i : *entries) {
                if (gives_nisba_lemma(data, data.entries[i], a.lemma))
                    return false;
            }
        }
        return true;
    });
}

}
