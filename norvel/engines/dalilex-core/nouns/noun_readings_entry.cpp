/*
 * Reads one written word as a noun and returns the possible readings. noun_readings_of_word picks
 * the route: arabized templates alone, or a main analysis whose list may grow by the rule drafts,
 * is then sorted and pruned, and last gets its abstract bases. In the table route the word is cut
 * into proclitic, stem and pronoun, the stem's entries are declined, and a reading survives only
 * if the declined form spells the word again. The later steps pass one vector along and change it
 * in place, so their order decides which readings each of them sees.
 */
#include "engines/dalilex-core/nouns/noun_readings_entry.h"

#include "engines/dalilex-core/noun_methods/vocalization_tests.h"
#include "engines/dalilex-core/noun_nisba/held_nisba.h"
#include "engines/dalilex-core/noun_nisba/nisba.h"
#include "engines/dalilex-core/noun_nisba/ordering.h"
#include "engines/dalilex-core/nouns/analysis_builder.h"
#include "engines/dalilex-core/nouns/arabize_readings.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/inflected_analysis.h"
#include "engines/dalilex-core/nouns/noun_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::nouns {

namespace {

// The empty string stands for no pronoun and is tried with each matching proclitic, so without the
// article a word ending in ه is read both with that letter in the stem and with it cut off.
constexpr std::string_view kPronounSuffixes[] = {"", "ي", "نا", "ك", "كما", "كم", "كن", "ه", "ها", "هما", "هم", "هن"};

// The fourteen letters that absorb the lam of the article: الشمس takes a shadda on its sheen,
// while القمر keeps its lam.
bool is_sun_letter(char32_t c) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(c) != std::u32string_view::npos; }

// The search resumes behind the inserted text, so `to` may contain `from`. `from` must not be
// empty, because an empty needle is found at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Absent and non-string members both give nullopt, which the reading key below keeps apart from an
// empty string.
std::optional<std::string> string_member(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_string() ? std::optional<std::string>(std::string(v->str())) : std::nullopt;
}

}

std::vector<WordAnalysis> analyze_noun_readings_by_table(const NounDataSet& data, std::string_view word,
                                                         const StemLookup& stem_lookup)
{
    using Key = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                           std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>;
    std::vector<WordAnalysis> out;
    std::set<Key> keys;
    // Splits are made on the letters alone; the marks the writer did put down are compared only
    // once a full surface form exists.
    const std::string bare = text::strip_diacritics(word);
    const std::size_t n = text::to_chars(bare).size();
    for (const auto& proclitic : data.clitic_prefixes) {
        if (!bare.starts_with(proclitic.text))
            continue;
        for (std::string_view suffix : kPronounSuffixes) {
            // An attached pronoun already makes the noun definite, so article and pronoun exclude
            // each other.
            if (!suffix.empty() && (proclitic.has_article || !bare.ends_with(suffix)))
                continue;
            const std::size_t k = text::to_chars(proclitic.text).size();
            const std::size_t s = text::to_chars(suffix).size();
            // Lengths count characters, not bytes: بكتابه with proclitic ب and suffix ه has n=6,
            // k=1, s=1 and leaves four characters, كتاب. Proclitic and suffix may claim the same
            // letters, as ك and كم would in كم (n=2, k=1, s=2); the test then gives an empty stem
            // where the unsigned subtraction would wrap.
            const std::string stem = n - s < k ? std::string() : text::char_substring(bare, k, n - s - k);
            // A noun with neither article nor pronoun may be indefinite or the head of an idafa,
            // so both states are tried.
            std::vector<std::string_view> states;
            if (proclitic.has_article)
                states = {"def"};
            else if (!suffix.empty())
                states = {"suffixed"};
            else
                states = {"indef", "idafa"};
            const std::u32string stem_chars = text::to_chars(stem);
            const bool assimilates = proclitic.has_article && !stem_chars.empty() && is_sun_letter(stem_chars.front());
            for (const auto& entry : stem_lookup(stem)) {
                for (std::string_view label : states) {
                    for (const auto& c : noun_case_forms(data, entry, label, suffix)) {
                        // A preposition governs the genitive. A form with no case label is kept,
                        // as it contradicts nothing.
                        if (proclitic.has_preposition && c.case_ && *c.case_ != "gen")
                            continue;
                        std::string surface = proclitic.vocalized + c.form;
                        // The lookup may name a noun through another of its forms, such as the
                        // singular for a plural stem, so each declined form has to spell the whole
                        // word again.
                        if (text::strip_diacritics(surface) != bare)
                            continue;
                        // Before a sun letter the lam loses its sukun and the stem's first letter
                        // gets the shadda: الْ and شَمْس give الشَّمْس. This must happen before
                        // the marks are compared, or a fully marked word would be held against the
                        // wrong form.
                        if (assimilates)
                            surface = join_with_shadda(replace_all(proclitic.vocalized, "\u0644\u0652", "\u0644"), c.form);
                        if (!text::vocalized_forms_agree(word, surface))
                            continue;
                        // A lemma that carries its own article is definite whatever state it was
                        // declined in.
                        const std::string state = lemma_has_article(entry) ? std::string("def") : std::string(label);
                        auto r = build_noun_analysis(data, entry, {surface, proclitic.text, suffix, c.number, c.case_, state});
                        r.extra["candidate"] = json::Value(c.candidate);
                        if (c.rule_id == "PL-U06g" || c.rule_id == "PL-U06h")
                            r.extra["diptote"] = json::Value(true);
                        r.extra["plural_rule_id"] = json::Value(c.rule_id);
                        const auto pid = r.extra.find("pattern_id");
                        // Readings are the same when all these parts agree, and the first one
                        // found stays. The plural rule is not among them, so a form reached by two
                        // plural rules keeps the id of the rule met first.
                        Key key{r.lemma,
                                r.root,
                                pid != r.extra.end() && pid->second.is_string() ? std::string(pid->second.str()) : std::string(),
                                surface,
                                proclitic.text,
                                std::string(suffix),
                                std::string(label),
                                r.number,
                                r.case_,
                                string_member(entry, "_nisba_base")};
                        if (keys.insert(std::move(key)).second)
                            out.push_back(std::move(r));
                    }
                }
            }
        }
    }
    return out;
}

void confirm_abstract_nisba(const NounDataSet& data, std::vector<WordAnalysis>& readings, std::string_view word,
                            const NounLookupEngine& engine)
{
    // Without an abstract reading the list keeps its order and the engine is not asked for its
    // analyses.
    const bool any_abstract = std::any_of(readings.begin(), readings.end(), [](const WordAnalysis& a) {
        const auto kind = a.extra.find("nisba_kind");
        return kind != a.extra.end() && kind->second.is_string() && kind->second.str() == "abstract";
    });
    if (!any_abstract)
        return;
    const auto others = engine.analyze_word ? engine.analyze_word(word) : std::vector<WordAnalysis>{};
    const auto tier = [&](const WordAnalysis& a) {
        // A tier already stored on the analysis wins over the engine's estimate.
        if (a.evidence_tier)
            return *a.evidence_tier;
        return engine.evidence_tier_of ? engine.evidence_tier_of(a) : 2.0;
    };
    // Lower tiers come first, and the stable sort leaves readings of equal tier in the order they
    // were found.
    std::stable_sort(readings.begin(), readings.end(), [&](const WordAnalysis& x, const WordAnalysis& y) { return tier(x) < tier(y); });
    prune_abstract_nisba_readings(data, readings, others, tier);
}

std::optional<AbstractBase> abstract_base_of_entry(const NounDataSet& data, const Row& entry, const NounLookupEngine& engine)
{
    const std::string v = noun_vocalized_singular(entry);
    if (!ends_in_ya_shadda_ta_marbuta(v))
        return std::nullopt;
    // The masculine nisba: the teh marbuta goes, and the yeh before it keeps only its shadda.
    auto clusters = text::letter_clusters(v);
    // The ending test above guarantees the two clusters changed here: حُرِّيَّة loses its ة and
    // يَّ becomes يّ, which gives حُرِّيّ.
    clusters.pop_back();
    clusters.back().marks = "\u0651";
    const std::string masculine = text::join_clusters(clusters);
    // Plain bases first, then the participles and intensive forms only an abstract noun may take.
    const BaseLookup lookup = [&](std::string_view base) {
        auto entries = entries_by_lemma_bare(data, base);
        for (auto& e : abstract_base_lookup(data, engine, base))
            entries.push_back(std::move(e));
        return entries;
    };
    // The masculine is analysed as an ordinary nisba, and the base of its best candidate is taken
    // as the base of the abstract noun.
    auto candidates = nisba_readings(data, masculine, lookup, "rule");
    if (candidates.empty())
        return std::nullopt;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Row& a, const Row& b) { return nisba_candidate_less(data, a, b); });
    const Row& best = candidates.front();
    // A best candidate that names no rule is reported as held_nisba, so the returned rule is not
    // empty.
    std::string rule(json_field_str(best, "_nisba_rule"));
    return AbstractBase{std::string(json_field_str(best, "_nisba_base")), rule.empty() ? std::string("held_nisba") : rule};
}

void annotate_abstract_bases(const NounDataSet& data, std::vector<WordAnalysis>& readings, const NounLookupEngine& engine)
{
    for (auto& r : readings) {
        if (r.pos != "noun" || r.extra.contains("nisba_rule"))
            continue;
        const std::string bare = text::strip_diacritics(r.lemma);
        // This test sees letters only and lets قَرْيَة through; the shadda is checked later, in
        // abstract_base_of_entry.
        if (!bare.ends_with("\u064A\u0629"))
            continue;
        const auto pid = r.extra.find("pattern_id");
        const std::string pattern_id = pid != r.extra.end() && pid->second.is_string() ? std::string(pid->second.str()) : std::string();
        const auto listed = data.lemma_bare_index.find(bare);
        if (listed == data.lemma_bare_index.end())
            continue;
        const Row* match = nullptr;
        // One bare lemma can list several homographs, so the row must agree in vocalized lemma,
        // root and pattern. A reading with no such row gets no base.
        for (std::size_t i : listed->second) {
            const Row& e = data.entries[i];
            if (json_field_str(e, "lemma_vocalized") == r.lemma && json_field_str(e, "root") == r.root &&
                json_field_str(e, "pattern_id") == pattern_id) {
                match = &e;
                break;
            }
        }
        // Rows that already name a nisba kind or base are passed over, so a base is worked out
        // only for plain nouns.
        if (!match || !json_field_str(*match, "_nisba_kind").empty() || !json_field_str(*match, "_nisba_base").empty())
            continue;
        if (const auto base = abstract_base_of_entry(data, *match, engine)) {
            r.extra["abstract_base"] = json::Value(base->base);
            r.extra["abstract_base_rule"] = json::Value(base->rule);
        }
    }
}

std::vector<WordAnalysis> noun_readings_of_word(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    if (data.arabize_only)
        return arabize_readings(data, word);
    std::vector<WordAnalysis> readings;
    if (data.inflection_index.contains({"صحيح", "singular", "indef"})) {
        const StemLookup lookup = [&](std::string_view stem) { return noun_entries_for_stem(data, stem, engine); };
        readings = analyze_noun_readings_by_table(data, word, lookup);
    } else {
        readings = analyze_inflected_noun(data, word, engine);
    }
    if (data.rule_draft) {
        // Drafts join the list before the confirmation, so they are sorted and pruned together
        // with the other readings.
        for (auto& r : rule_draft_readings(data, word, engine))
            readings.push_back(std::move(r));
    }
    if (!readings.empty())
        confirm_abstract_nisba(data, readings, word, engine);
    // Runs on what the pruning left, so no base is worked out for a dropped reading.
    if (data.rule_draft && !readings.empty())
        annotate_abstract_bases(data, readings, engine);
    return readings;
}

}
