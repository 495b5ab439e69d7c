#pragma once

#include "proof/paragraph_spelling.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::proof {

// One proofing finding of a paragraph, in byte offsets of its text.
struct GrammarFinding {
    std::string message;
    std::vector<std::string> suggestions;  // best first; empty for spelling (asked for when shown)
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
    std::string lang;       // the code of the language whose check produced it: "en", "it"
    FindingKind kind = FindingKind::Grammar;

    friend bool operator==(const GrammarFinding&, const GrammarFinding&) = default;
};

// Stable, by start and then end.
void sort_findings(std::vector<GrammarFinding>& findings);

}
