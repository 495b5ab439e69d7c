#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::cvgrammar {

// One candidate reading of a word as a row of the pack's reading table gives it.
struct PackReading {
    std::optional<std::int64_t> id;  // absent when the table lacks the column or holds NULL
    std::optional<std::int64_t> lexeme_id;
    std::optional<std::int64_t> form_id;
    std::optional<std::int64_t> best_mark_pos;
    std::string vocalized;  // the fully marked form
    std::string pos;        // empty when none
    std::string gloss_en;   // senses separated by ";", empty when none
    std::string ambiguity_class;
    // The skeleton the reading was looked up with, present only when the row carried a usable
    // prior: priors of different lookups are not comparable.
    std::optional<std::string> prior_scope;
    std::optional<std::string> best_mark;
    double prior = 0.0;  // 0 when the row had none or an unusable one
    bool operator==(const PackReading&) const = default;
};

}
