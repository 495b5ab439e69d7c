#pragma once

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/api/word_analysis.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace calvera::dalilex::analysis {

// The engine's verb rows and, for each root, the positions of its rows.
struct VerbRows {
    std::vector<Row> rows;
    std::unordered_map<std::string, std::vector<std::size_t>> by_root;
};

// How well a reading is attested, lower being stronger: 0 in the lexicon, 0.25 entered by the user,
// 0.5 a lexicon draft, 1 an attested or arabized verb, 2 nothing particular, 3 a template candidate.
[[nodiscard]] double evidence_tier_of(const VerbRows& verbs, const WordAnalysis& analysis);

// A reading that is more than a candidate, and one that is a mere candidate.
[[nodiscard]] bool is_firm_reading(const WordAnalysis& analysis);
[[nodiscard]] bool is_candidate_reading(const WordAnalysis& analysis);

struct WordPresence {
    bool known = false;
    bool candidate_only = false;  // never set without known
    friend bool operator==(const WordPresence&, const WordPresence&) = default;
};
// Whether the readings of a word make it known, and whether all of them are candidates.
[[nodiscard]] WordPresence word_presence_of(const std::vector<WordAnalysis>& readings);

}
