#pragma once

#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/nouns/data_set.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// What the noun lookup asks of the dictionary engine around it: its analyses of a word, the
// evidence tier of one analysis, and the roots of its verbs. Any of them may be empty, which reads
// as "no analyses", tier 2 and no verb roots.
struct NounLookupEngine {
    std::function<std::vector<WordAnalysis>(std::string_view word)> analyze_word;
    std::function<double(const WordAnalysis&)> evidence_tier_of;
    const std::set<std::string>* verb_roots = nullptr;
};

// The noun entries a written word can be: the lexicon rows it spells and, with rule drafts on,
// the drafts, rule candidates and derived readings (nisba, feminine, abstract noun) the rules
// propose. Memoised per word as written.
[[nodiscard]] std::vector<Row> noun_entries_for_word(const NounDataSet& data, std::string_view word,
                                                     const NounLookupEngine& engine);

// Entries the rule-draft patterns propose for roots the engine finds in the word.
void rule_draft_entries(const NounDataSet& data, const NounLookupEngine& engine, std::string_view word,
                        std::vector<Row>& result);
// Entries the patterns of the word's length propose with known roots; ordinary patterns need a
// lexicon entry of the same letters to confirm them.
[[nodiscard]] std::vector<Row> rule_noun_candidates(const NounDataSet& data, std::string_view word,
                                                    const NounLookupEngine& engine);

// The singular entries of which a bare word is a plural under the rule templates, memoised.
[[nodiscard]] std::vector<Row> plural_singular_entries(const NounDataSet& data, std::string_view word,
                                                       const NounLookupEngine& engine);

// The nouns an abstract noun in -iyya may be made from, the participles and intensive forms a plain
// nisba refuses included; a base the lexicon lacks may come from the engine's analyses.
[[nodiscard]] std::vector<Row> abstract_base_lookup(const NounDataSet& data, const NounLookupEngine& engine,
                                                    std::string_view base);

// Every noun a bare stem (proclitics and pronoun suffix already cut off) can stand for.
[[nodiscard]] std::vector<Row> noun_entries_for_stem(const NounDataSet& data, std::string_view stem,
                                                     const NounLookupEngine& engine);

}
