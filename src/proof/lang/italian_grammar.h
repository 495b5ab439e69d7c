#pragma once

// Mechanical grammar checks for Italian text, from fixed word lists and the characters around
// words: doubled words and marks, stray spaces, sentence capitals, and the written forms of
// «po'», «qual è», «È» and of the indefinite article before a vowel.

#include "proof/rules/grammar_finding.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<GrammarFinding> check_italian_grammar(std::string_view text);
[[nodiscard]] bool starts_with_vowel_or_h(std::string_view text);
// "qual'è" and "qual'era" written apart; none for any other word.
[[nodiscard]] std::optional<std::string> qual_apostrophe_fix(std::string_view word);

}
