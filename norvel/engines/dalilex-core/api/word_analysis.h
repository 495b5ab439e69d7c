#pragma once

#include "json/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::dalilex {

// One morphological analysis of a word, as the engine produces it and its JSON forms carry it.
struct WordAnalysis {
    std::string pos;
    std::string root;
    std::string root_norm;
    std::string lemma;
    std::string vocalized;
    std::optional<std::int64_t> type_id;
    std::optional<std::int64_t> present_id;
    std::optional<std::int64_t> tense_id;
    std::optional<std::int64_t> person_id;
    std::string prefix;
    std::string suffix;
    std::string source;
    std::optional<std::string> mood;
    std::optional<std::string> pattern;
    std::optional<std::string> gender;
    std::optional<std::string> number;
    std::optional<std::string> case_;
    std::vector<std::string> cases;
    std::optional<std::string> state;
    std::optional<std::string> plural;
    std::vector<std::string> noun_types;
    std::optional<double> evidence_tier;
    std::map<std::string, json::Value> extra;  // written after the named fields, in key order
    // Kept for the engine; neither JSON form writes them.
    std::string bare;       // vocalized without marks
    std::string template_;  // the pattern's template
    std::string engine_key;
    std::string engine_note;
    friend bool operator==(const WordAnalysis&, const WordAnalysis&) = default;
};

// The compact text: the named members in their order, then the extra entries (a key that repeats
// a named member is written a second time).
[[nodiscard]] std::string word_analysis_to_json_text(const WordAnalysis& analysis);
// The object: an extra entry whose key is a named member replaces that member.
[[nodiscard]] json::Value word_analysis_to_json_value(const WordAnalysis& analysis);
[[nodiscard]] std::vector<WordAnalysis> keep_nouns_without_pattern_id(std::vector<WordAnalysis> analyses);

}
