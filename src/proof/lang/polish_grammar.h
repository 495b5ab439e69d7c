#pragma once

// Mechanical grammar checks for Polish text, from fixed word lists and the characters around
// words: doubled words and marks, stray spaces, sentence capitals, the comma before a
// subordinating word, and the preposition forms "we" and "ze".

#include "proof/rules/grammar_finding.h"

#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<GrammarFinding> check_polish_grammar(std::string_view text);
[[nodiscard]] bool is_polish_consonant(char32_t c);

}
