#pragma once

// Punctuation, spacing and capital checks for Portuguese, Czech and Croatian paragraphs: one
// family of rules with per-language messages and word lists.

#include "proof/rules/grammar_finding.h"

#include <string_view>
#include <vector>

namespace calvera::proof {

[[nodiscard]] std::vector<GrammarFinding> portuguese_style_checks(std::string_view text);
[[nodiscard]] std::vector<GrammarFinding> czech_style_checks(std::string_view text);
[[nodiscard]] std::vector<GrammarFinding> croatian_style_checks(std::string_view text);

}
