#pragma once

#include "engines/engine-orq/rules/parser.h"
#include "engines/engine-orq/text/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Applying one rule at one word: the condition in three-valued logic, the leaf calls answered by a
// host, and the actions run in order when the condition holds.
namespace calvera::orq::rules {

using text::PredicateOutcome;
using text::Truth;

// Answers the calls the evaluator does not know itself. A host that cannot decide answers Unknown.
class RuleHost {
public:
    virtual ~RuleHost() = default;
    [[nodiscard]] virtual PredicateOutcome call(const RuleCall& call) const = 0;
    [[nodiscard]] virtual PredicateOutcome action(const RuleCall& action) const = 0;
};

struct TraceEntry {
    std::string call_text;
    std::string reason;
    std::size_t start = 0;
    std::size_t end = 0;
    Truth truth = Truth::Unknown;
    bool operator==(const TraceEntry&) const = default;
};

struct ConditionResult {
    std::vector<TraceEntry> entries;
    Truth truth = Truth::Unknown;
};

struct RuleOutcome {
    std::string id;
    ConditionResult condition;
    std::vector<TraceEntry> effects;
    std::optional<std::vector<TraceEntry>> actions;
    Truth truth = Truth::Unknown;
    bool fired = false;
};

// A checker that reads only the truth leaves the condition's trace out (an action's effects keep
// their truths, which decide the rule, but not their call texts), so it does not print every call.
enum class CallTexts : std::uint8_t { Kept, Left };

[[nodiscard]] ConditionResult evaluate_condition(const RuleCall& condition, const RuleHost& host, CallTexts texts = CallTexts::Kept);
[[nodiscard]] RuleOutcome apply_rule(std::string_view id, const RuleCall& condition, const std::vector<RuleCall>& actions, const RuleHost& host,
                                     CallTexts texts = CallTexts::Kept);

}
