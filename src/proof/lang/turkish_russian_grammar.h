#pragma once

// Mechanical grammar checks for Turkish and Russian text: doubled words and marks, stray spaces,
// sentence capitals, and the commas around conjunctions that each language's rules govern.

#include "proof/rules/grammar_finding.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<GrammarFinding> check_turkish_grammar(std::string_view text);

[[nodiscard]] std::vector<GrammarFinding> check_russian_grammar(std::string_view text);

}
