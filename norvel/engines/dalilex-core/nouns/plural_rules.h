#pragma once

#include "engines/dalilex-core/api/database.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The entry kinds a plural rule applies to: its "applies_to" split at "," and "|", pieces kept
// exactly as written, empty ones included, so the loader and the noun lookups agree on the keys.
[[nodiscard]] std::vector<std::string> applies_to_list(const Row& rule);
// For a rule of lexical entries whose singular is one fixed word (no root slot), that word without
// marks; otherwise empty.
[[nodiscard]] std::string lexical_fixed_singular(const Row& rule);

// One bracketed clause of a rule's condition, "[key=value]" or "[!key~value]". What the operators
// mean is up to the code that evaluates the clauses.
struct BracketCondition {
    std::string key;
    char op = '=';
    std::string value;
    bool negated = false;
    friend bool operator==(const BracketCondition&, const BracketCondition&) = default;
};
// The well-formed clauses in text order; a malformed one is passed over.
[[nodiscard]] std::vector<BracketCondition> parse_bracket_conditions(std::string_view condition);

// The record that stands for a plural the lexicon draft lists rather than a rule makes.
[[nodiscard]] Row lexicon_plural_candidate(std::string_view form);

}
