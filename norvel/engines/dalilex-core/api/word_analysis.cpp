/*
 * Writes a word analysis as JSON, either as compact text or as an object. Both forms take their
 * fixed members from named_members and then add the extra entries, so a new field has to be listed
 * there to appear in either. A small noun filter stands beside them.
 */
#include "engines/dalilex-core/api/word_analysis.h"

#include <cmath>

namespace calvera::dalilex {

namespace {

json::Value opt_text(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }
json::Value opt_int(const std::optional<std::int64_t>& v) { return v ? json::Value(*v) : json::Value(); }
json::Value texts(const std::vector<std::string>& list)
{
    json::Array out;
    for (const auto& t : list)
        out.emplace_back(t);
    return json::Value(std::move(out));
}

// The order of this list is the member order of the text form. Optional fields that are unset stay
// in as null, so the set of named members is the same for each analysis.
std::vector<std::pair<const char*, json::Value>> named_members(const WordAnalysis& a)
{
    // An infinite or NaN tier is written as null, as JSON has no such numbers.
    const bool finite = a.evidence_tier && std::isfinite(*a.evidence_tier);
    return {
        {"pos", json::Value(a.pos)},
        {"root", json::Value(a.root)},
        {"root_norm", json::Value(a.root_norm)},
        {"lemma", json::Value(a.lemma)},
        {"vocalized", json::Value(a.vocalized)},
        {"type_id", opt_int(a.type_id)},
        {"present_id", opt_int(a.present_id)},
        {"tense_id", opt_int(a.tense_id)},
        {"person_id", opt_int(a.person_id)},
        {"prefix", json::Value(a.prefix)},
        {"suffix", json::Value(a.suffix)},
        {"source", json::Value(a.source)},
        {"mood", opt_text(a.mood)},
        {"pattern", opt_text(a.pattern)},
        {"gender", opt_text(a.gender)},
        {"number", opt_text(a.number)},
        {"case", opt_text(a.case_)},
        {"cases", texts(a.cases)},
        {"state", opt_text(a.state)},
        {"plural", opt_text(a.plural)},
        {"noun_types", texts(a.noun_types)},
        {"evidence_tier", finite ? json::Value(*a.evidence_tier) : json::Value()},
    };
}

}

// analyze_word_api compares nouns by this text, so adding or removing a member also changes which
// nouns count as duplicates.
std::string word_analysis_to_json_text(const WordAnalysis& analysis)
{
    std::string out = "{";
    bool first = true;
    const auto member = [&](std::string_view key, const json::Value& value) {
        if (!first)
            out += ',';
        first = false;
        out += json::Value(key).to_compact();
        out += ':';
        out += value.to_compact();
    };
    for (const auto& [key, value] : named_members(analysis))
        member(key, value);
    for (const auto& [key, value] : analysis.extra)
        member(key, value);
    out += '}';
    return out;
}

json::Value word_analysis_to_json_value(const WordAnalysis& analysis)
{
    json::Value out = json::Value::object();
    for (auto& [key, value] : named_members(analysis))
        out.set(key, std::move(value));
    // Must come after the named members, so that an extra entry with the same key wins.
    for (const auto& [key, value] : analysis.extra)
        out.set(key, value);
    return out;
}

// Only the presence of the pattern_id key counts: a noun that holds it with a null value is
// dropped too. The order of the rest is kept.
std::vector<WordAnalysis> keep_nouns_without_pattern_id(std::vector<WordAnalysis> analyses)
{
    std::vector<WordAnalysis> out;
    for (auto& a : analyses) {
        if (a.pos == "noun" && !a.extra.count("pattern_id"))
            out.push_back(std::move(a));
    }
    return out;
}

}
