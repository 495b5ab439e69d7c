#pragma once

#include "engines/dalilex/analysis/evidence.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::dalilex::analysis {

// The query options of a word analysis that restrict which readings come back.
struct AnalyzeOptions {
    std::optional<std::string> pos;
    std::optional<std::string> root;  // matches the root or the normalised root
    std::optional<std::int64_t> tense_id;
    std::optional<double> max_evidence_tier;
};

// Whether a reading passes the options; a reading without a cached tier is measured on the spot.
[[nodiscard]] bool analysis_matches_options(const AnalyzeOptions& options, const WordAnalysis& analysis, const VerbRows& verbs);

}
