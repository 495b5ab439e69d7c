#pragma once

#include "engines/engine-orq/grammar/engine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Arabic grammar check of one sentence: the rule findings, and for every word its readings
// summarised with the role and case the role analysis proves (or why it proves none). Offsets are
// bytes into the sentence; callers that cut the sentence from a paragraph add its start.
namespace calvera::orq::grammar {

struct RuleFinding {
    std::string rule_id;
    std::string name_en;
    std::string message_ar;
    std::string severity;
    std::string word;  // the token that owns the position; empty when it has none
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const RuleFinding&) const = default;
};

struct RuleEvaluation {
    unsigned __int128 elapsed_us = 0;
    std::vector<RuleFinding> findings;
    std::size_t undecided = 0;
    std::size_t evaluated = 0;
};

struct WordAnalysis {
    std::string text;
    std::vector<std::string> cell_forms;
    std::vector<std::string> lemmas;
    std::vector<std::string> pos_labels;
    std::vector<std::string> possible_roles;
    std::vector<std::string> notes;
    std::vector<std::string> rule_ids;
    std::vector<std::string> rule_messages;
    std::optional<std::string> lemma;
    std::optional<std::string> pos;
    std::optional<std::string> role;
    std::optional<std::string> case_;
    std::optional<std::string> note;
    std::optional<std::string> code;
    std::size_t start = 0;
    std::size_t end = 0;
    bool case_without_role = false;
    bool operator==(const WordAnalysis&) const = default;
};

// The labels consumers compare literally (the case label against the final mark typed on a word).
[[nodiscard]] std::string_view role_label(roles::Role role);
[[nodiscard]] std::string_view case_label(roles::Case c);

[[nodiscard]] RuleEvaluation evaluate_rules(const GrammarEngine& engine, std::string_view sentence);
[[nodiscard]] std::vector<WordAnalysis> check_arabic_grammar(const GrammarEngine& engine, std::string_view sentence);

}
