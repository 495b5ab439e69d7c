/*
 * Tests one reading against the query options: an unset option is skipped and the first mismatch
 * rejects, so the tier, the costliest value, is worked out last.
 */
#include "engines/dalilex/analysis/filters.h"

namespace calvera::dalilex::analysis {

bool analysis_matches_options(const AnalyzeOptions& options, const WordAnalysis& a, const VerbRows& verbs)
{
    if (options.pos && a.pos != *options.pos)
        return false;
    if (options.root && a.root != *options.root && a.root_norm != *options.root)
        return false;
    // A reading without a tense_id fails here, because an empty optional never equals a set one.
    if (options.tense_id && a.tense_id != options.tense_id)
        return false;
    if (options.max_evidence_tier) {
        const double tier = a.evidence_tier ? *a.evidence_tier : evidence_tier_of(verbs, a);
        // A NaN on either side fails: the comparison is false.
        if (!(*options.max_evidence_tier >= tier))
            return false;
    }
    return true;
}

}
