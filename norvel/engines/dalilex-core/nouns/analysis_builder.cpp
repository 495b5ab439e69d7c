/*
 * Turns one match of a word against a noun entry into a finished analysis record. The entry
 * supplies root, lemma and type labels, its pattern row supplies template and pattern text, and
 * the match supplies form, clitics, case and state. Gender is settled before the source, and the
 * source before the vocalised spelling, because each decides the next. The evidence members are
 * filled afterwards, and a nisba entry may redirect the lemma before the attestation check reads
 * it.
 */
#include "engines/dalilex-core/nouns/analysis_builder.h"

#include "engines/dalilex-core/noun_methods/entry_filters.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/paradigm.h"
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>

namespace calvera::dalilex::nouns {

namespace {

std::string text_of(const Row& row, std::string_view key) { return std::string(json_field_str(row, key)); }

// Gives nullopt when the member holds no text, so that callers can chain value_or to a default.
std::optional<std::string> non_empty(const Row& row, std::string_view key)
{
    const auto t = json_field_str(row, key);
    return t.empty() ? std::nullopt : std::optional<std::string>(std::string(t));
}

// Every piece between bars, empty ones included.
std::vector<std::string> bars(std::string_view text) { return split_list(text); }

// Folds the long gender words to "m" and "f" so that they compare with the gender rows; any other
// text, "m" itself included, passes unchanged.
std::string normal_gender(std::string g)
{
    if (g == "masculine")
        return "m";
    if (g == "feminine")
        return "f";
    return g;
}

// Counts only a JSON boolean true: a missing member, the text "true" or the number 1 all give
// false.
bool is_true(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_bool() && *v->as_bool();
}

}

std::string normalized_noun_root(std::string_view root)
{
    std::u32string chars = text::to_chars(root);
    for (auto& c : chars) {
        // Waw, yeh, alef with hamza below and the bare hamza all become alef with hamza above, so
        // roots that differ only in the hamza's seat compare equal.
        if (c == U'\u0624' || c == U'\u0626' || c == U'\u0625' || c == U'\u0621')
            c = U'\u0623';
    }
    // Only the last letter is changed; an alef maqsura further inside the root stays.
    if (!chars.empty() && chars.back() == U'\u0649' && root.size() >= 2)
        chars.back() = U'\u064A';
    return text::from_chars(chars);
}

WordAnalysis build_noun_analysis(const NounDataSet& data, const Row& entry, const NounMatch& match)
{
    // Stands in for a pattern that is not found, so the later reads of template, source and
    // tanween need no null check. It must live as long as the reference taken to it below.
    const Row empty;
    const Row* found = find_pattern(data, json_field_str(entry, "pattern_id"));
    const Row& pattern = found ? *found : empty;

    json::Array labels;
    std::vector<std::string> resolved;
    // Keeps ids in the order first met and drops repeats, since two labels can lead to the same
    // type id.
    const auto add_resolved = [&](const std::string& id) {
        if (std::find(resolved.begin(), resolved.end(), id) == resolved.end())
            resolved.push_back(id);
    };
    for (const auto& label : bars(json_field_str(entry, "type_ids"))) {
        if (label.empty())
            continue;
        // The label is kept as written even when it resolves to no type id. A list such as "A||B"
        // gives two labels, the empty piece between the bars having been skipped.
        labels.emplace_back(label);
        // A label that is itself a type id is taken as such; only otherwise is it looked up as an
        // Arabic value, which may stand for several ids.
        if (data.type_index.contains(label)) {
            add_resolved(label);
        } else if (const auto ids = data.type_ids_by_value_ar.find(label); ids != data.type_ids_by_value_ar.end()) {
            for (const auto& id : ids->second)
                add_resolved(id);
        }
    }
    json::Array candidates;
    for (const auto& id : resolved) {
        // An id without a summary is left out of the candidates but still appears in noun_types.
        if (auto summary = noun_type_summary(data, id))
            candidates.emplace_back(std::move(*summary));
    }

    const std::string singular = noun_vocalized_singular(entry);
    const auto plural_pieces = bars(json_field_str(entry, "plurals"));
    // The comparison is exact, marks included, so a form that differs from a listed plural by one
    // vowel does not count as attested.
    const bool in_plurals = std::find(plural_pieces.begin(), plural_pieces.end(), match.form) != plural_pieces.end();
    const bool attested = match.form == singular || in_plurals;

    std::string gender(json_field_str(entry, "gender"));
    std::optional<std::string> basis;
    // Gender is overridden only in rule-draft mode. The mere presence of _name_gender settles it,
    // and the gender rows are then not consulted.
    if (data.rule_draft) {
        if (entry.contains("_name_gender")) {
            gender = text_of(entry, "_name_gender");
            basis = "noun_types.tsv: proper-name semantic gender, not ending";
        } else if (const auto rows = data.samai_gender.find(text_of(entry, "lemma_bare")); rows != data.samai_gender.end()) {
            for (const auto& row : rows->second) {
                // The rows are keyed by bare lemma, so words that differ only in vowels share a
                // list; the first row whose lemma agrees with the singular is the only one used.
                if (!text::vocalized_forms_agree(json_field_str(row, "lemma"), singular))
                    continue;
                // A basis is recorded only for a real difference. An entry with "masculine" folds
                // to "m", so a row with "m" changes nothing, while a row with "f" sets the gender
                // to "f" and fills the basis.
                if (normal_gender(text_of(entry, "gender")) != json_field_str(row, "gender")) {
                    gender = text_of(row, "gender");
                    basis = "gender_samai.tsv: " + text_of(row, "basis");
                }
                break;
            }
        }
    }

    std::string source;
    // Anything worked out rather than listed marks the reading as rule-draft: an overridden
    // gender, a diptote lemma whose pattern does not say so, an attached clitic, or an unlisted
    // form. Only a plain listed form keeps the entry's own source.
    if (basis) {
        source = "rule-draft";
    } else if (is_true(entry, "_lemma_diptote") && json_field_str(pattern, "takes_tanween") != "diptote") {
        source = "rule-draft";
    } else if (!match.prefix.empty() || !match.suffix.empty() || !attested) {
        source = "rule-draft";
    } else {
        source = text_of(entry, "source");
    }
    std::string vocalized;
    // A listed form keeps its spelling mark for mark; every other form has its marks normalised.
    // An entry whose own source is already rule-draft takes the second path too.
    if (source != "rule-draft" && (match.form == json_field_str(entry, "lemma_vocalized") || in_plurals))
        vocalized = std::string(match.form);
    else
        vocalized = text::normalize_arabic_marks(match.form);

    WordAnalysis a;
    a.pos = "noun";
    a.root = text_of(entry, "root");
    a.root_norm = normalized_noun_root(a.root);
    a.vocalized = vocalized;
    a.bare = text::strip_diacritics(vocalized);
    a.template_ = text_of(pattern, "template");
    a.prefix = std::string(match.prefix);
    a.suffix = std::string(match.suffix);
    a.source = source;
    a.noun_types = resolved;
    a.pattern = text_of(pattern, "pattern_ar");
    a.gender = gender;
    a.case_ = match.case_;
    a.state = std::string(match.state);

    auto& x = a.extra;
    x["pattern_id"] = json::Value(text_of(entry, "pattern_id"));
    x["noun_type_labels"] = json::Value(std::move(labels));
    x["noun_type_candidates"] = json::Value(std::move(candidates));
    x["pattern_source"] = json::Value(text_of(pattern, "source"));
    x["ending_class"] = json::Value(weak_ending_class(data, entry));
    x["diptote"] = json::Value(noun_declension(data, entry) == "diptote");
    const json::Value* parents = entry.get("_plural_parents");
    x["singular_lemmas"] = parents ? *parents : json::Value(json::Array{});
    x["verb_attested"] = json::Value(is_true(entry, "_verb_attested"));
    // One default feeds the next: without its own member, root or gender evidence takes the
    // lexicon evidence, which is itself "lexicon" when absent.
    const std::string lexicon_evidence = non_empty(entry, "_lexicon_evidence").value_or("lexicon");
    x["lexicon_evidence"] = json::Value(lexicon_evidence);
    x["root_evidence"] = json::Value(non_empty(entry, "_root_evidence").value_or(lexicon_evidence));
    x["gender_evidence"] = json::Value(non_empty(entry, "_gender_evidence").value_or(lexicon_evidence));
    const json::Value* draft = entry.get("_draft_evidence");
    x["draft_evidence"] = draft ? *draft : json::Value(json::Array{});
    // Has to come after the default above, which it overwrites.
    if (basis) {
        x["gender_evidence"] = json::Value("rule-draft");
        x["gender_basis"] = json::Value(*basis);
    }
    const auto lexicon_root = non_empty(entry, "_lexicon_root");
    x["lexicon_root_attested"] = json::Value(lexicon_root && *lexicon_root == a.root);

    // The two base spellings are what the attestation check below looks up; they start as the
    // entry's own lemma.
    std::string lemma = text_of(entry, "lemma_vocalized");
    std::string base_bare = text_of(entry, "lemma_bare");
    std::string base_vocalized = lemma;
    const std::string nisba_rule = non_empty(entry, "_nisba_rule").value_or("held_nisba");
    const auto nisba_base = non_empty(entry, "_nisba_base");
    // An abstract nisba keeps its own lemma and only records its rule and base, whereas the other
    // kind may be filed under its masculine.
    if (json_field_str(entry, "_nisba_kind") == "abstract") {
        x["nisba_rule"] = json::Value(nisba_rule);
        x["nisba_kind"] = json::Value("abstract");
        if (nisba_base)
            x["base_lemma"] = json::Value(*nisba_base);
    } else if (const auto masculine = non_empty(entry, "_nisba_masculine"); masculine || nisba_base) {
        if (masculine)
            lemma = *masculine;
        // Recomputed from the lemma so that the bare key and the vocalised spelling belong to the
        // same word after a switch to the masculine.
        base_bare = text::strip_diacritics(lemma);
        base_vocalized = lemma;
        x["nisba_rule"] = json::Value(nisba_rule);
        if (nisba_base)
            x["base_lemma"] = json::Value(*nisba_base);
    }
    a.lemma = lemma;

    bool lexicon_attested = false;
    if (const auto listed = data.lemma_bare_index.find(base_bare); listed != data.lemma_bare_index.end()) {
        // Spelling, root and evidence must all fit in one and the same row; a row marked
        // lexicon-draft cannot attest anything.
        for (std::size_t i : listed->second) {
            const Row& other = data.entries[i];
            if (json_field_str(other, "lemma_vocalized") == base_vocalized && json_field_str(other, "root") == a.root &&
                json_field_str(other, "_lexicon_evidence") != "lexicon-draft") {
                lexicon_attested = true;
                break;
            }
        }
    }
    x["lexicon_attested"] = json::Value(lexicon_attested);

    if (const auto vowel_source = non_empty(entry, "_vowel_source")) {
        x["vowel_source"] = json::Value(*vowel_source);
        x["vowel_lemma"] = json::Value(text_of(entry, "_vowel_lemma"));
    } else if (match.number == "singular") {
        const Row& v = vowel_source_entry(data, entry);
        // The address test settles the case where the entry itself comes back; a separate row with
        // equal contents is not reported as a source either.
        if (&v != &entry && v != entry) {
            x["vowel_source"] = json::Value(text_of(v, "source"));
            x["vowel_lemma"] = json::Value(text_of(v, "lemma_vocalized"));
        }
    }

    a.number = std::string(match.number);
    if (match.number == "singular") {
        // An entry that is itself a plural matches through its own lemma and so arrives as a
        // singular; the number is put right here.
        if (const json::Value* p = entry.get("_is_plural"); p && p->is_bool() && *p->as_bool())
            a.number = "plural";
    }
    const auto plurals = noun_plural_forms(data, entry);
    std::string plural;
    for (std::size_t i = 0; i < plurals.size(); ++i)
        plural += (i ? "|" : "") + plurals[i];
    a.plural = plural;
    return a;
}

}
