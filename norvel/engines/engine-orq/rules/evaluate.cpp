/*
 * Decides one rule at one word. evaluate_condition walks the condition tree recursively, combines
 * not, all and any itself and puts other calls to the host. apply_rule runs the actions only once
 * the condition holds, then derives the rule's truth from what they gave. The trace holds the
 * entries that explain the result, not a log of the calls asked.
 */
#include "engines/engine-orq/rules/evaluate.h"

namespace calvera::orq::rules {

namespace {

// Leaving the texts out empties only the call text; reason and truth are stored in both modes.
TraceEntry entry_of(const RuleCall& c, std::string reason, Truth truth, CallTexts texts)
{
    return TraceEntry{texts == CallTexts::Kept ? print_call(c) : std::string(), std::move(reason), c.start, c.end, truth};
}

// Null when the argument is not a call or holds an empty pointer, so callers test the result
// before recursing.
const RuleCall* call_arg(const RuleArg& a)
{
    const auto* c = std::get_if<RuleArg::Call>(&a.value);
    return c && c->call ? c->call.get() : nullptr;
}

void append(std::vector<TraceEntry>& to, std::vector<TraceEntry>&& from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}

ConditionResult evaluate_condition(const RuleCall& c, const RuleHost& host, CallTexts texts)
{
    if (c.name == "not") {
        const RuleCall* inner = c.args.empty() ? nullptr : call_arg(c.args.front());
        // A "not" without an inner call stays Unknown with an empty trace.
        if (!inner)
            return {};
        ConditionResult r = evaluate_condition(*inner, host, texts);
        // Only the combined truth is negated. The entries keep the host's own answers, so not(x)
        // can hold while the entry for x says Fails.
        r.truth = text::negate(r.truth);
        return r;
    }
    if (c.name == "all" || c.name == "any") {
        const bool all = c.name == "all";
        // all is decided by the first argument that fails, any by the first that holds; an
        // undecided argument only matters when nothing decides the connective.
        const Truth decisive = all ? Truth::Fails : Truth::Holds;
        std::vector<TraceEntry> decided, undecided;
        // Counted apart from the trace, which may be left out.
        bool any_undecided = false;
        // Arguments that are not calls are skipped; with no call among them, "all" holds and "any"
        // fails.
        for (const auto& a : c.args) {
            const RuleCall* inner = call_arg(a);
            if (!inner)
                continue;
            ConditionResult r = evaluate_condition(*inner, host, texts);
            // Later arguments are not asked and earlier traces are dropped. all(A holds, B
            // unknown, C fails) gives Fails with C's trace alone; without C it gives Unknown with
            // B's trace.
            if (r.truth == decisive)
                return r;
            any_undecided = any_undecided || r.truth == Truth::Unknown;
            append(r.truth == Truth::Unknown ? undecided : decided, std::move(r.entries));
        }
        if (!any_undecided)
            return ConditionResult{std::move(decided), all ? Truth::Holds : Truth::Fails};
        return ConditionResult{std::move(undecided), Truth::Unknown};
    }
    PredicateOutcome o = host.call(c);
    ConditionResult r;
    r.truth = o.truth;
    if (texts == CallTexts::Kept)
        r.entries.push_back(entry_of(c, std::move(o.reason), o.truth, texts));
    return r;
}

RuleOutcome apply_rule(std::string_view id, const RuleCall& condition, const std::vector<RuleCall>& actions, const RuleHost& host, CallTexts texts)
{
    RuleOutcome out;
    out.id = std::string(id);
    out.condition = evaluate_condition(condition, host, texts);
    // The optional actions stay unset here, unlike after a run that left no entries.
    if (out.condition.truth != Truth::Holds) {
        out.truth = out.condition.truth;
        return out;
    }
    std::vector<TraceEntry> entries;
    bool flagged = false, suggested = false;
    for (const auto& a : actions) {
        // What ran earlier still counts: flag then stop fires, stop then flag does not.
        if (a.name == "stop" || a.name == "skip-cell" || a.name == "skip-word")
            break;
        if (a.name == "flag") {
            entries.push_back(entry_of(a, "explicit flag action", Truth::Holds, texts));
            flagged = true;
        } else if (a.name == "suggest") {
            entries.push_back(entry_of(a, "suggestion payload", Truth::Holds, texts));
            suggested = true;
        } else if (a.name == "require" || a.name == "require-form") {
            PredicateOutcome o = host.action(a);
            out.effects.push_back(entry_of(a, std::move(o.reason), o.truth, texts));
        }
        // The spelling actions (add-mark, delete and the rest) belong to the spelling checker and do
        // nothing when a grammar rule is applied.
    }
    // A flag outranks the requirements, whose results then remain in effects only.
    if (flagged) {
        out.truth = Truth::Holds;
        out.actions = std::move(entries);
    } else if (out.effects.empty()) {
        out.truth = suggested ? Truth::Holds : Truth::Fails;
        out.actions = std::move(entries);
    } else {
        bool any_holds = false, all_fail = true;
        for (const auto& e : out.effects) {
            any_holds = any_holds || e.truth == Truth::Holds;
            all_fail = all_fail && e.truth == Truth::Fails;
        }
        // One requirement that holds fires the rule; a mix of Fails and Unknown stays Unknown.
        // Suggestions made alongside requirements are not reported.
        out.truth = any_holds ? Truth::Holds : all_fail ? Truth::Fails : Truth::Unknown;
        out.actions = out.effects;
    }
    out.fired = out.truth == Truth::Holds;
    return out;
}

}
