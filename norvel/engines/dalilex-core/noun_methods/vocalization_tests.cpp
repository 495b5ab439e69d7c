/*
 * Offers small tests on vocalised words and readings: a comparison that hands over to
 * cluster_sequences_compatible, a check on a word's ending, and a default for a missing evidence
 * tier.
 */
#include "engines/dalilex-core/noun_methods/vocalization_tests.h"

#include "engines/dalilex-core/noun_methods/row_queries.h"
#include "engines/dalilex-core/nouns/declension.h"

namespace calvera::dalilex::nouns {

bool clusters_agree_on_marks(const std::vector<text::LetterCluster>& a, const std::vector<text::LetterCluster>& b)
{
    // Cluster marks are distinct, so "only shaddas" is the one shadda.
    return cluster_sequences_compatible(a, b);
}

bool ends_in_ya_shadda_ta_marbuta(std::string_view form)
{
    std::vector<text::LetterCluster> letters;
    for (auto& c : text::letter_clusters(form)) {
        // Marks with no letter under them have base 0; leaving them out keeps them from counting
        // towards the three letters or hiding the real ending.
        if (c.base != 0)
            letters.push_back(std::move(c));
    }
    if (letters.size() < 3)
        return false;
    const auto& yeh = letters[letters.size() - 2];
    return letters.back().base == U'\u0629' && yeh.base == U'\u064A' && yeh.marks.find("\u0651") != std::string::npos;
}

double evidence_tier_or_two(const WordAnalysis& reading) { return reading.evidence_tier.value_or(2.0); }

}
