/*
 * Finds the noun entries that a written word or stem can stand for. noun_entries_for_word is the
 * centre: it collects lexicon entries and, with the rule-draft source, adds entries composed from
 * patterns, nisba bases and feminine endings. Those steps share one growing result and check it
 * before adding, so their order matters. Plurals are traced back to candidate singulars, which go
 * through the same lookup, and the stem lookup joins both over several spellings. Words and
 * plurals each have a cache in the data set, guarded by its own lock, and callers receive copies.
 */
#include "engines/dalilex-core/nouns/noun_lookup.h"

#include "engines/dalilex-core/noun_methods/entry_filters.h"
#include "engines/dalilex-core/noun_nisba/held_nisba.h"
#include "engines/dalilex-core/noun_nisba/nisba.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/nouns/stem_lookup.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::nouns {

namespace {

using text::from_chars;
using text::to_chars;

std::string text_of(const Row& row, std::string_view key) { return std::string(json_field_str(row, key)); }

// The argument order matters: first the text as written, which may lack vowels, then the fully
// vowelled form.
bool agree(std::string_view partial, std::string_view full) { return text::vocalized_forms_agree(partial, full); }

// The analyzer callback is optional; without it the word simply has no engine analyses.
std::vector<WordAnalysis> engine_analyses(const NounLookupEngine& engine, std::string_view word)
{
    return engine.analyze_word ? engine.analyze_word(word) : std::vector<WordAnalysis>{};
}

// Without a ranking callback the analysis's own tier counts, or 2.0 if it has none, so an unranked
// analysis does not pass the callers' test for tier 1.0.
double tier_of(const NounLookupEngine& engine, const WordAnalysis& a)
{
    if (engine.evidence_tier_of)
        return engine.evidence_tier_of(a);
    return a.evidence_tier.value_or(2.0);
}

// Patterns with these id prefixes can yield a noun without a lexicon entry to confirm it;
// rule_noun_candidates treats the others as ordinary.
bool is_draft_pattern_id(std::string_view id) { return id.size() >= 4 && (id.starts_with("TAS_") || id.starts_with("NIS_")); }

// Roots compared with hamza seats folded and a final alef maqsura read as yeh.
std::string comparable_root(std::string_view root)
{
    std::string folded = text::fold_hamza_seats(root);
    // Both letters take two bytes, so the replacement keeps the length, and the search can go on
    // from the same place because the yeh no longer matches.
    for (std::size_t at = folded.find("\u0649"); at != std::string::npos; at = folded.find("\u0649", at))
        folded.replace(at, 2, "\u064A");
    return folded;
}

// The identity by which composed entries are compared with those already found.
std::pair<std::string, std::string> root_pattern(const Row& row) { return {text_of(row, "root"), text_of(row, "pattern_id")}; }

std::string pattern_type_labels(const NounDataSet& data, const Row& entry)
{
    std::string out;
    if (const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id"))) {
        // A fresh row with only the pattern's type ids is used, so the labels come from the
        // pattern and not from types noted on the entry itself. Without a known pattern the text
        // stays empty.
        Row bare;
        bare.set("type_ids", json::Value(text_of(*pattern, "type_ids")));
        out = combined_type_text(data, bare);
    }
    return out;
}

std::vector<Row> nisba_base_lookup(const NounDataSet& data, std::string_view base) { return entries_by_lemma_bare(data, base); }

}

// The bases of an abstract noun in -iyya: the nisba bases, and the participles and intensive forms
// that a plain nisba refuses; a base the lexicon does not list comes from the engine's analyses.
std::vector<Row> abstract_base_lookup(const NounDataSet& data, const NounLookupEngine& engine, std::string_view base)
{
    std::vector<Row> out;
    const auto excluded = nisba_base_lookup(data, base);
    const auto found = data.lemma_bare_index.find(std::string(base));
    if (found != data.lemma_bare_index.end()) {
        for (std::size_t i : found->second) {
            const Row& e = data.entries[i];
            if (is_non_nisba_entry(excluded, data, e))
                out.push_back(e);
        }
    }
    // A base the lexicon lists is not guessed, even if none of its entries was taken above. The
    // test for an empty base also protects the back() call that follows.
    if (base.empty() || (found != data.lemma_bare_index.end() && !found->second.empty()))
        return out;
    const char32_t last = to_chars(base).back();
    // Bases that end in ء, آ, ا, ة, ى or ي are not composed from engine analyses.
    if (std::u32string_view(U"\u0621\u0622\u0627\u0629\u0649\u064A").find(last) != std::u32string_view::npos)
        return out;
    static constexpr std::int64_t kNounTenses[] = {101, 102, 103, 107, 108, 111, 114};
    // Several analyses can give the same form and root; the set keeps one of each and makes the
    // output order independent of the engine's.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& a : engine_analyses(engine, base)) {
        if (a.pos != "noun" || !a.tense_id || std::find(std::begin(kNounTenses), std::end(kNounTenses), *a.tense_id) == std::end(kNounTenses))
            continue;
        // Only whole words of the best-supported tier qualify; an analysis with a prefix or suffix
        // describes more than the base.
        if (!a.prefix.empty() || !a.suffix.empty() || tier_of(engine, a) != 1.0)
            continue;
        std::string form = text::strip_final_harakat(a.vocalized);
        // The vocalized form must spell exactly the requested base once its ending is gone.
        if (text::strip_diacritics(form) != base)
            continue;
        pairs.emplace(std::move(form), a.root_norm.empty() ? a.root : a.root_norm);
    }
    for (const auto& [form, root] : pairs) {
        Row r;
        r.set("lemma_vocalized", json::Value(form));
        r.set("lemma_bare", json::Value(std::string(base)));
        r.set("root", json::Value(root));
        r.set("pattern_id", json::Value(""));
        r.set("type_ids", json::Value(""));
        // Marks the row as inferred, since no lexicon entry stands behind it.
        r.set("_base_evidence", json::Value("rule"));
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// Adds nisba readings composed from a base unless the lexicon already supplied the same word. Only
// nisba entries of the lexicon that are also in the result can cover a reading, and their vowels
// must agree with it, so a homograph with other vowels does not suppress it.
void derived_nisba_readings(const NounDataSet& data, std::string_view word, std::vector<Row>& result)
{
    const std::string bare = text::strip_diacritics(word);
    std::vector<Row> own;
    if (const auto found = data.lemma_bare_index.find(bare); found != data.lemma_bare_index.end()) {
        for (std::size_t i : found->second) {
            if (is_nisba_entry(data, data.entries[i]))
                own.push_back(data.entries[i]);
        }
    }
    const BaseLookup lookup = [&](std::string_view base) { return nisba_base_lookup(data, base); };
    for (auto& c : nisba_readings(data, word, lookup, "rule")) {
        const std::string v = text_of(c, "_vocalized");
        const bool covered = std::any_of(result.begin(), result.end(), [&](const Row& r) {
            return std::find(own.begin(), own.end(), r) != own.end() && agree(noun_vocalized_singular(r), v);
        });
        if (!covered)
            result.push_back(std::move(c));
    }
}

// One nisba base can yield two readings, the feminine adjective and the abstract noun. The
// abstract record is made from the feminine one, so both are built first and tested against the
// word separately.
void add_feminine_of_nisba(const NounDataSet& data, std::string_view word, const Row& base, std::vector<Row>& result)
{
    Row d = feminine_nisba_record(data, base);
    Row a = abstract_noun_record(d);
    const std::string v = text_of(d, "_vocalized");
    if (agree(word, v)) {
        // The feminine counts as present when a reading that is not abstract has the same letters
        // and nisba base and agreeing vowels; an abstract noun with the same spelling does not
        // block it.
        const bool present = std::any_of(result.begin(), result.end(), [&](const Row& r) {
            const json::Value* rb = r.get("_nisba_base");
            return json_field_str(r, "_nisba_kind") != "abstract" && json_field_str(r, "lemma_bare") == json_field_str(d, "lemma_bare") &&
                   rb && rb->is_string() && rb->str() == json_field_str(d, "_nisba_base") && agree(noun_vocalized_singular(r), v);
        });
        if (!present)
            result.push_back(d);
    }
    // The abstract noun is also dropped when hold_nisba_for_masdar returns true for the readings
    // gathered so far, so this test comes after the feminine has been added.
    if (agree(word, json_field_str(a, "_vocalized")) && !hold_nisba_for_masdar(data, a, result, word))
        result.push_back(std::move(a));
}

void feminine_readings(const NounDataSet& data, const NounLookupEngine& engine, std::string_view word, std::vector<Row>& result)
{
    const std::u32string chars = to_chars(word);
    // Without its last letter and the vowel before it, كَاتِبَة leaves the masculine كَاتِب.
    std::vector<std::string> bases{text::strip_final_harakat(from_chars(chars.substr(0, chars.size() - 1)))};
    // Before ة an alef maqsura is written as alef, so مصطفاة is looked up as مصطفا and also as
    // مصطفى.
    if (const std::u32string b = to_chars(text::strip_diacritics(bases[0])); !b.empty() && b.back() == U'\u0627') {
        std::u32string first = to_chars(bases[0]);
        first.pop_back();
        bases.push_back(from_chars(first) + "\u0649");
    }
    for (const auto& base : bases) {
        // Calls back into the function that called this one. Each base is shorter than the word,
        // so the recursion ends.
        for (const auto& b : noun_entries_for_word(data, base, engine)) {
            if (is_nisba_entry(data, b)) {
                add_feminine_of_nisba(data, word, b, result);
                continue;
            }
            const std::string types = pattern_type_labels(data, b);
            // Only patterns labelled as active participle, passive participle or intensive form
            // get a feminine by rule; other nouns are passed over.
            if (types.find("اسم فاعل") == std::string::npos && types.find("اسم مفعول") == std::string::npos &&
                types.find("صيغة مبالغة") == std::string::npos)
                continue;
            std::string s = text::strip_final_harakat(noun_vocalized_singular(b));
            // A maqsur base turns its final ى into alef and takes ة directly, مصطفى giving مصطفاة;
            // any other base takes a fatha first, كَاتِب giving كَاتِبَة.
            if (weak_ending_class(data, b).starts_with("مقصور")) {
                if (s.ends_with("\u0649"))
                    s = s.substr(0, s.size() - 2) + "\u0627";
                s += "\u0629";
            } else {
                s += "\u064E\u0629";
            }
            if (!agree(word, s))
                continue;
            // Starts from the masculine row, so root, pattern and types carry over, and then
            // replaces whatever does not hold for the feminine.
            Row f = b;
            f.set("lemma_vocalized", json::Value(s));
            f.set("lemma_bare", json::Value(text::strip_diacritics(s)));
            f.set("gender", json::Value("feminine"));
            // Plurals and the lexicon root belong to the masculine entry and must not pass to a
            // form that was made by rule.
            for (std::string_view key : {"plurals", "plural_rule_ids", "_lexicon_root", "_draft_plurals"})
                f.set(std::string(key), json::Value(""));
            f.set("source", json::Value("rule-draft"));
            f.set("_vocalized", json::Value(s));
            for (std::string_view key : {"_lexicon_evidence", "_root_evidence", "_gender_evidence"})
                f.set(std::string(key), json::Value("rule"));
            f.set("_draft_evidence", json::Value(json::Array{}));
            result.push_back(std::move(f));
        }
    }
}

void abstract_iyya_readings(const NounDataSet& data, const NounLookupEngine& engine, std::string_view word,
                            std::vector<Row>& result)
{
    const std::u32string chars = to_chars(word);
    const std::string base = text::strip_final_harakat(from_chars(chars.substr(0, chars.size() - 1)));
    const auto found = data.lemma_bare_index.find(text::strip_diacritics(word));
    const bool listed = found != data.lemma_bare_index.end() && !found->second.empty();
    // Uses the wider base lookup, so participles, intensive forms and bases known only to the
    // engine can carry the abstract ending as well.
    const BaseLookup lookup = [&](std::string_view b) { return abstract_base_lookup(data, engine, b); };
    for (const auto& c : nisba_readings(data, base, lookup, "rule")) {
        // When the lexicon lists the word itself, readings with mere "candidate" evidence are left
        // out.
        if (listed && json_field_str(c, "_lexicon_evidence") == "candidate")
            continue;
        // The abstract record is derived through the feminine nisba, as in add_feminine_of_nisba.
        Row a = abstract_noun_record(feminine_nisba_record(data, c));
        if (agree(word, json_field_str(a, "_vocalized")) && !hold_nisba_for_masdar(data, a, result, word))
            result.push_back(std::move(a));
    }
}

}

// Composes entries for roots that the engine finds in the word but the result does not hold yet.
// Each such root is put into every fitting rule-draft pattern, and the filled form is kept if the
// word agrees with it.
void rule_draft_entries(const NounDataSet& data, const NounLookupEngine& engine, std::string_view word, std::vector<Row>& result)
{
    std::set<std::string> known_roots;
    std::set<std::pair<std::string, std::string>> known_pairs;
    for (const auto& r : result) {
        if (const auto root = json_field_str(r, "root"); !root.empty())
            known_roots.emplace(root);
        known_pairs.insert(root_pattern(r));
    }
    std::set<std::string> draft_roots;
    std::set<std::string> attested;
    for (const auto& a : engine_analyses(engine, word)) {
        // Analyses that already carry a pattern id are skipped; only the others supply roots.
        if (a.pos != "noun" || a.extra.contains("pattern_id"))
            continue;
        const std::string root = a.root_norm.empty() ? a.root : a.root_norm;
        draft_roots.insert(root);
        // One analysis of tier 1.0 is enough to mark the root as attested, even if others for it
        // rank lower.
        if (tier_of(engine, a) == 1.0)
            attested.insert(root);
    }
    for (const auto& root : draft_roots) {
        // A root the result already has is not drafted again, nor is one containing ا or ة.
        if (known_roots.contains(root) || root.find("\u0627") != std::string::npos || root.find("\u0629") != std::string::npos)
            continue;
        for (const auto& p : data.patterns) {
            const std::string id = text_of(p, "pattern_id");
            const json::Value* source = p.get("source");
            if (!source || !source->is_string() || source->str() != "rule-draft")
                continue;
            if (known_pairs.contains({root, id}) || !root_fits_pattern(p, root))
                continue;
            const std::string filled = pattern_form_for_root(p, root);
            if (!agree(word, filled))
                continue;
            Row r;
            // The lemma loses its final vowels, while "_vocalized" below keeps the full pattern
            // form.
            r.set("lemma_vocalized", json::Value(text::strip_final_harakat(filled)));
            r.set("lemma_bare", json::Value(text::strip_diacritics(filled)));
            r.set("root", json::Value(root));
            r.set("pattern_id", json::Value(id));
            r.set("type_ids", json::Value(text_of(p, "type_ids")));
            r.set("gender", json::Value(text_of(p, "gender")));
            r.set("plurals", json::Value(""));
            r.set("plural_rule_ids", json::Value(""));
            r.set("source", json::Value("rule-draft"));
            r.set("_vocalized", json::Value(filled));
            r.set("_verb_attested", json::Value(attested.contains(root)));
            result.push_back(std::move(r));
        }
    }
}

// Works from the letters to the root: the word is matched against pattern templates, the slot
// letters select known roots, and each root is filled back into the pattern to check the vowels.
// Ordinary patterns also need a lexicon entry to confirm them; draft patterns do not.
std::vector<Row> rule_noun_candidates(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    std::vector<Row> out;
    const std::string bare = text::strip_diacritics(word);
    // Matchers are grouped by letter count, so كاتب is compared only with those for four letters.
    const auto matchers = data.pattern_matchers_by_length.find(to_chars(bare).size());
    if (matchers == data.pattern_matchers_by_length.end())
        return out;
    std::vector<const Row*> entries;
    if (const auto found = data.lemma_bare_index.find(bare); found != data.lemma_bare_index.end()) {
        for (std::size_t i : found->second)
            entries.push_back(&data.entries[i]);
    }
    const std::string folded = text::fold_hamza_seats(bare);
    for (const auto& m : matchers->second) {
        const Row& p = data.patterns[m.pattern];
        const std::string id = text_of(p, "pattern_id");
        const bool ordinary = !is_draft_pattern_id(id);
        // Without an entry of the same letters no ordinary pattern could be confirmed, so the
        // matching is spared.
        if (ordinary && entries.empty())
            continue;
        const auto slots = text::match_template(m.templ, folded);
        if (!slots)
            continue;
        std::u32string key;
        bool complete = true;
        // Collects the slot letters in the matcher's order: key slots 1, 2 and 3 holding ك, ت and
        // ب give the key كتب. If a slot is missing, the matcher is passed over.
        for (unsigned s : m.key_slots) {
            const auto at = slots->find(s);
            complete = complete && at != slots->end();
            if (at != slots->end())
                key.push_back(at->second);
        }
        const auto roots = m.roots_by_letters.find(key);
        if (!complete || roots == m.roots_by_letters.end())
            continue;
        // Matching ran on letters with folded hamza seats, so one key may lead to several roots;
        // each is tried in its own spelling.
        for (std::size_t r : roots->second) {
            const std::string& root = data.root_list[r];
            const std::string filled = pattern_form_for_root(p, root);
            const Row* confirming = nullptr;
            for (const Row* e : entries) {
                const auto er = json_field_str(*e, "root");
                // The first entry whose vowels agree confirms the form, provided its root is empty
                // or equals the candidate's root after folding.
                if (agree(text::strip_final_harakat(json_field_str(*e, "lemma_vocalized")), filled) &&
                    (er.empty() || comparable_root(er) == comparable_root(root))) {
                    confirming = e;
                    break;
                }
            }
            if (ordinary && !confirming)
                continue;
            if (!agree(word, filled))
                continue;
            const Row empty;
            // A draft pattern reads from the empty row even if an entry would have confirmed it,
            // so each field below takes its fallback. The empty row has to live as long as this
            // reference.
            const Row& s = ordinary ? *confirming : empty;
            const auto s_text = [&](std::string_view k) { return text_of(s, k); };
            Row c;
            c.set("lemma_vocalized", json::Value(!s_text("lemma_vocalized").empty() ? s_text("lemma_vocalized")
                                                                                      : text::strip_final_harakat(filled)));
            c.set("lemma_bare", json::Value(text::strip_diacritics(filled)));
            c.set("root", json::Value(root));
            c.set("pattern_id", json::Value(id));
            c.set("type_ids", json::Value(text_of(p, "type_ids")));
            c.set("gender", json::Value(!s_text("gender").empty() ? s_text("gender") : text_of(p, "gender")));
            c.set("plurals", json::Value(s_text("plurals")));
            c.set("plural_rule_ids", json::Value(""));
            c.set("source", json::Value(!s_text("source").empty() ? s_text("source") : std::string("rule-draft")));
            c.set("_vocalized", json::Value(filled));
            c.set("_lexicon_root", json::Value(s_text("_lexicon_root")));
            c.set("_root_evidence", json::Value("rule"));
            c.set("_lexicon_evidence", json::Value(!s_text("_lexicon_evidence").empty() ? s_text("_lexicon_evidence")
                                                   : std::string(ordinary ? "lexicon" : "rule")));
            c.set("_draft_plurals", json::Value(s_text("_draft_plurals")));
            const json::Value* evidence = s.get("_draft_evidence");
            c.set("_draft_evidence", evidence ? *evidence : json::Value(json::Array{}));
            // Without a set of verb roots no candidate counts as attested.
            c.set("_verb_attested", json::Value(engine.verb_roots && engine.verb_roots->contains(root)));
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<Row> noun_entries_for_word(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    {
        // The lock is released before the search, because feminine_readings enters this function
        // again on the same thread. Two threads may therefore work out the same word, and the
        // later one overwrites the cached entry. The key is the word as written, vowels included,
        // and does not name the engine.
        const std::lock_guard lock(data.word_entries_lock);
        if (const auto found = data.word_entries_cache.find(std::string(word)); found != data.word_entries_cache.end())
            return found->second;
    }
    std::vector<Row> result;
    const std::string bare = text::strip_diacritics(word);
    // The index is keyed by bare letters; the vowels the caller wrote then rule out homographs.
    if (const auto found = data.lemma_bare_index.find(bare); found != data.lemma_bare_index.end()) {
        for (std::size_t i : found->second) {
            if (agree(word, noun_vocalized_singular(data.entries[i])))
                result.push_back(data.entries[i]);
        }
    }
    if (const auto found = data.vocalized_bare_index.find(bare); found != data.vocalized_bare_index.end()) {
        for (std::size_t i : found->second) {
            if (agree(word, text::normalize_arabic_marks(noun_vocalized_singular(data.entries[i]))))
                result.push_back(data.entries[i]);
        }
    }
    if (data.rule_draft) {
        // Runs right after the lexicon lookups, so the roots it treats as known include those of
        // the entries found there.
        rule_draft_entries(data, engine, word, result);
        std::set<std::pair<std::string, std::string>> pairs;
        for (const auto& r : result)
            pairs.insert(root_pattern(r));
        for (auto& c : rule_noun_candidates(data, word, engine)) {
            // The insertion also records the pair, so two candidates with the same root and
            // pattern add only the first.
            if (pairs.insert(root_pattern(c)).second)
                result.push_back(std::move(c));
        }
        derived_nisba_readings(data, word, result);
        if (bare.ends_with("\u0629"))
            feminine_readings(data, engine, word, result);
        // A word in ية passes this test and the one before it, so the abstract readings are
        // compared with the feminine ones already added.
        if (bare.ends_with("\u064A\u0629"))
            abstract_iyya_readings(data, engine, word, result);
    }
    const std::lock_guard lock(data.word_entries_lock);
    data.word_entries_cache[std::string(word)] = result;
    return result;
}

// Goes backwards and then checks forwards: templates propose singulars, these are looked up as
// words, and an entry is kept only if one of its own plurals spells the word. The word must come
// without diacritics, since it is compared with stripped forms.
std::vector<Row> plural_singular_entries(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    {
        const std::lock_guard lock(data.plural_singulars_lock);
        if (const auto found = data.plural_singulars_cache.find(std::string(word)); found != data.plural_singulars_cache.end())
            return found->second;
    }
    std::set<std::tuple<std::string, std::string, std::string>> keys;
    std::vector<Row> answer;
    for (const auto& candidate : data.plural_template_candidates) {
        for (const auto& singular : rule_template_singulars(data, candidate, word)) {
            for (auto& e : noun_entries_for_word(data, singular, engine)) {
                auto key = std::make_tuple(text_of(e, "root"), text_of(e, "pattern_id"), text_of(e, "lemma_vocalized"));
                if (keys.contains(key))
                    continue;
                // Plurals noted for the entry and plurals formed by rule both count as proof.
                auto plurals = noun_plural_candidates(data, e);
                for (auto& p : rule_plural_candidates(data, e))
                    plurals.push_back(std::move(p));
                const bool makes_word = std::any_of(plurals.begin(), plurals.end(),
                                                    [&](const PluralCandidate& p) { return text::strip_diacritics(p.form) == word; });
                if (!makes_word)
                    continue;
                // Recorded only after the check succeeds, so an entry that several templates lead
                // to is answered once.
                keys.insert(std::move(key));
                answer.push_back(std::move(e));
            }
        }
    }
    // As in noun_entries_for_word, the lock is not held during the search; it is taken again only
    // to store the answer.
    const std::lock_guard lock(data.plural_singulars_lock);
    data.plural_singulars_cache[std::string(word)] = answer;
    return answer;
}

std::vector<Row> noun_entries_for_stem(const NounDataSet& data, std::string_view stem, const NounLookupEngine& engine)
{
    std::vector<Row> out;
    // Positions already given out. The same entry may be reached through several indexes or
    // spelling variants.
    std::set<std::size_t> returned;
    const auto take = [&](const PositionIndex& index, const std::string& key) {
        // Spares the search in an index that was not filled, such as vocalized_bare_index without
        // the rule-draft source.
        if (index.empty())
            return;
        const auto found = index.find(key);
        if (found == index.end())
            return;
        for (std::size_t i : found->second) {
            if (returned.insert(i).second)
                out.push_back(data.entries[i]);
        }
    };
    for (const auto& v : stem_spelling_variants(stem)) {
        take(data.lemma_bare_index, v);
        take(data.vocalized_bare_index, v);
        take(data.folded_lemma_index, text::fold_hamza_seats(v));
        // The plural index holds the positions of singulars, so a stem that is a listed plural
        // brings in its singular entry.
        take(data.plural_index, v);
        for (auto& fill : productive_pattern_fills(data, v))
            out.push_back(std::move(fill));
        if (data.rule_draft) {
            // Objects with equal members write the same compact text, so comparing them as values
            // keeps the same ones without writing every object of the list for every candidate.
            for (auto& r : noun_entries_for_word(data, v, engine)) {
                // Composed rows have no position in data.entries, so they are compared by value
                // with everything collected so far.
                if (std::find(out.begin(), out.end(), r) == out.end())
                    out.push_back(std::move(r));
            }
        }
    }
    std::set<std::tuple<std::string, std::string, std::string>> keys;
    std::vector<std::string> plural_words{std::string(stem)};
    // A final alef may be the accusative ending: for كتبا both كتبا and كتب are tried as plurals.
    if (const std::u32string c = to_chars(stem); !c.empty() && c.back() == U'\u0627')
        plural_words.push_back(from_chars(c.substr(0, c.size() - 1)));
    for (const auto& w : plural_words) {
        for (auto& e : plural_singular_entries(data, w, engine)) {
            // Keeps an entry reached from both spellings from being added twice.
            if (keys.emplace(text_of(e, "root"), text_of(e, "pattern_id"), text_of(e, "lemma_vocalized")).second)
                out.push_back(std::move(e));
        }
    }
    return out;
}

}
