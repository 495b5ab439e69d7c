#pragma once

// English grammar: the mechanical checks written into the program, the exception list that
// suppresses four of them in fixed contexts, and the findings of the English grammar checker's
// fourteen rules, each of which can be switched off.

#include "proof/rules/grammar_finding.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::proof {

// The checker is not run on longer texts.
inline constexpr std::size_t kMaxCheckedGrammarBytes = 10000;

// The rules of the checker that are used, in their fixed order.
[[nodiscard]] std::span<const std::string_view> english_checker_rules();

// Sorted by start alone (stable).
[[nodiscard]] std::vector<GrammarFinding> basic_english_findings(std::string_view text);
[[nodiscard]] bool is_english_exception(std::string_view text, const GrammarFinding& finding);
using RuleTest = std::function<bool(std::string_view id)>;
[[nodiscard]] std::vector<GrammarFinding> english_checker_findings(std::string_view text, const RuleTest& rule_test);
// Both kinds together as the dispatcher combines them: excepted basic findings removed, checker
// findings overlapping a basic one dropped. Empty while English grammar is switched off.
[[nodiscard]] std::vector<GrammarFinding> english_grammar_findings(std::string_view text);

// Whether a grammar check may wait for the English checker to be built: a command that answers
// once does; the background pass does not, and gets the mechanical checks alone meanwhile.
enum class GrammarWait : std::uint8_t { Build, Background };
// As above; with `Background` while the checker is not built yet the warm-up is started, its
// findings are left out and `waiting` is set.
[[nodiscard]] std::vector<GrammarFinding> english_grammar_findings(std::string_view text, GrammarWait wait,
                                                                   bool& waiting);

}
