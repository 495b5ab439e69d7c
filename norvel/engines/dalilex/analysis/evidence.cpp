/*
 * Grades a word reading by the flags in its extra map, its source and its part of speech, and uses
 * the same flags to tell firm readings from mere candidates. The anonymous helpers treat a missing
 * key and a value of the wrong type alike, as no match, so the callers need no checks of their
 * own. The verb rows matter only for nouns that carry a present_id; the other judgements look at
 * the reading alone.
 */
#include "engines/dalilex/analysis/evidence.h"

#include <algorithm>

namespace calvera::dalilex::analysis {

namespace {

const json::Value* extra(const WordAnalysis& a, const char* key)
{
    const auto found = a.extra.find(key);
    return found == a.extra.end() ? nullptr : &found->second;
}

bool is_true(const WordAnalysis& a, const char* key)
{
    const json::Value* v = extra(a, key);
    return v && v->is_bool() && *v->as_bool();
}

bool is_text(const WordAnalysis& a, const char* key, std::string_view text)
{
    const json::Value* v = extra(a, key);
    return v && v->is_string() && v->str() == text;
}

bool has_text(const WordAnalysis& a, const char* key)
{
    const json::Value* v = extra(a, key);
    return v && v->is_string() && !v->str().empty();
}

}

// The tests run in order and the first match wins, so a template candidate gets 3 even when its
// source is "user".
double evidence_tier_of(const VerbRows& verbs, const WordAnalysis& a)
{
    const bool extras = !a.extra.empty();
    // A rule-made plural of a lexicon noun does not inherit the noun's attestation.
    const bool candidate_plural = is_true(a, "candidate") && has_text(a, "plural_rule_id");
    if (extras && is_true(a, "template_candidate"))
        return 3;
    if (extras && is_text(a, "lexicon_evidence", "candidate"))
        return 3;
    if (extras && is_text(a, "lexicon_evidence", "user"))
        return 0.25;
    if (a.source == "user")
        return 0.25;
    if (extras && is_text(a, "plural_rule_id", "lexicon-draft"))
        return 0.5;
    if (extras && is_text(a, "lexicon_evidence", "lexicon-draft") && !candidate_plural)
        return 0.5;
    if (extras && is_true(a, "lexicon_attested") && !candidate_plural)
        return 0;
    if (extras && is_true(a, "verb_attested"))
        return 1;
    if (a.pos == "verb" && a.source == "arabize")
        return 1;
    // A noun gets tier 1 when an arabized row of the same root agrees in type and present; a
    // missing type_id is compared as 0.
    if (a.pos == "noun" && a.present_id) {
        if (const auto found = verbs.by_root.find(a.root); found != verbs.by_root.end()) {
            for (std::size_t i : found->second) {
                const Row& row = verbs.rows[i];
                if (json_field_str(row, "source") == "arabize" && json_field_i64(row, "type_id") == a.type_id.value_or(0) &&
                    json_field_i64(row, "present_id") == *a.present_id)
                    return 1;
            }
        }
    }
    return 2;
}

bool is_firm_reading(const WordAnalysis& a)
{
    // This is not the negation of is_candidate_reading: a reading marked only as an abstract nisba
    // is neither firm nor a candidate.
    return a.extra.empty() || (!is_true(a, "template_candidate") && !is_text(a, "lexicon_evidence", "candidate") &&
                               !is_text(a, "nisba_kind", "abstract"));
}

bool is_candidate_reading(const WordAnalysis& a)
{
    return is_true(a, "template_candidate") || is_text(a, "lexicon_evidence", "candidate");
}

WordPresence word_presence_of(const std::vector<WordAnalysis>& readings)
{
    // all_of is true for an empty range, so without this return a word with no readings would come
    // out as candidate_only.
    if (readings.empty())
        return {};
    return {true, std::all_of(readings.begin(), readings.end(), is_candidate_reading)};
}

}
