/*
 * Checks that a call in a rule has a known name and arguments of the right number and kind. Two
 * tables, one for conditions and one for actions, map each name to what it accepts;
 * check_condition and check_action look the name up and mostly hand the work to check_args, which
 * tests each argument with arg_matches. Conditions can nest through all, any and not, so
 * check_condition calls itself. Failures come back as a message, and only the first one found is
 * reported.
 */
#include "engines/engine-orq/rules/call_table.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <map>

namespace calvera::orq::rules {

namespace {

using K = ArgKind;

// Fixed needs exactly the listed kinds. OptionalWord allows one word selector in front of them,
// ZeroOrOne allows nothing or one word selector, and None allows nothing. Special names have their
// own code at the end of check_condition.
enum class Shape : std::uint8_t { Fixed, OptionalWord, ZeroOrOne, None, Special };

// `kinds` leaves out the optional leading word, and stays empty for ZeroOrOne, None and Special,
// whose checks do not read it.
struct Signature {
    Shape shape;
    std::vector<ArgKind> kinds;
};

// Built on the first call and only read afterwards, so threads can share it without a lock. The
// keys are views, so a name added here must be a string literal or something else that outlives
// the table.
const std::map<std::string_view, Signature>& condition_table()
{
    // Never destroyed: the window's workers may still read it while the program ends.
    static const std::map<std::string_view, Signature>& table = *new std::map<std::string_view, Signature>([] {
        std::map<std::string_view, Signature> t;
        auto fixed = [&](std::initializer_list<std::string_view> names, std::vector<ArgKind> kinds) {
            for (auto n : names)
                t[n] = Signature{Shape::Fixed, kinds};
        };
        auto optional_word = [&](std::initializer_list<std::string_view> names, std::vector<ArgKind> kinds) {
            for (auto n : names)
                t[n] = Signature{Shape::OptionalWord, kinds};
        };
        fixed({"adjacent", "khabar-of", "agrees-vso", "gender-polarity"}, {K::Word, K::Word});
        fixed({"ends-with", "governed-by", "first-radical-in"}, {K::Word, K::String});
        fixed({"enclitic-follows"}, {K::Word, K::Bare});
        fixed({"radical-final"}, {K::Word});
        fixed({"numeral-range"}, {K::Word, K::Integer, K::Integer});
        fixed({"radical", "geminate", "consonantal", "user-marked"}, {K::Cell});
        fixed({"homorganic"}, {K::Cell, K::Cell});
        fixed({"mark", "edge"}, {K::Cell, K::Bare});
        fixed({"letter"}, {K::Cell, K::SetOrString});
        fixed({"enclitic", "proclitic"}, {K::SetOrString});
        fixed({"readings-differ-by"}, {K::Bare});
        fixed({"policy"}, {K::Bare, K::Bare});
        fixed({"count-readings"}, {K::Integer});
        // `pos` therefore takes one argument, or two when a word selector comes first; `feat`
        // below takes two or three.
        optional_word({"pos", "role", "class", "word-has"}, {K::Bare});
        optional_word({"lemma", "group", "word-is", "word-ends", "word-starts"}, {K::String});
        optional_word({"feat"}, {K::Bare, K::Literal});
        for (auto n : {"final-nun", "known-word", "case-marked", "mood-marked", "false-idafa", "clause-start", "fixed-ending",
                       "singular-slot", "word-ends-sukun", "long-vowel-kept", "merged-particle", "word-starts-wasl",
                       "weak-letter-kept", "consonant-suffix", "sacred-text-match", "case-form-fits-role",
                       "tanwin-fatha-misplaced", "infix-ta-unassimilated", "singular-or-feminine-plural-slot"})
            t[n] = Signature{Shape::ZeroOrOne, {}};
        for (auto n : {"has-enclitic", "user-marked-selects-reading"})
            t[n] = Signature{Shape::None, {}};
        // A name added here also needs its own branch in check_condition; otherwise it falls
        // through to the verb-form rules at the end.
        for (auto n : {"all", "any", "not", "agrees", "verb-form"})
            t[n] = Signature{Shape::Special, {}};
        return t;
    }());
    return table;
}

// An empty list means the action takes no arguments. There is no optional leading word here: an
// action that works on a word lists it as its first kind.
const std::map<std::string_view, std::vector<ArgKind>>& action_table()
{
    // Never destroyed: the window's workers may still read it while the program ends.
    static const std::map<std::string_view, std::vector<ArgKind>>& table = *new std::map<std::string_view, std::vector<ArgKind>>{
        {"flag", {K::String}},
        {"stop", {}},
        {"delete", {K::Cell}},
        {"require", {K::Word, K::Bare, K::Literal}},
        {"suggest", {K::Word, K::String, K::String}},
        {"add-mark", {K::Cell, K::Bare}},
        {"skip-cell", {}},
        {"skip-word", {}},
        {"set-letter", {K::Cell, K::String}},
        {"seat-hamza", {K::Bare}},
        {"move-marks", {K::Cell, K::Cell}},
        {"remove-mark", {K::Cell, K::Bare}},
        {"order-marks", {K::Bare}},
        {"choose-mark", {K::Bare, K::Bare}},
        {"replace-mark", {K::Cell, K::Bare, K::Bare}},
        {"insert-after", {K::Cell, K::String}},
        {"use-spelling", {K::Bare}},
        {"require-form", {K::Word, K::String}},
        {"apply-pattern", {K::String}},
        {"mark-all-stem", {}},
        {"treat-as-article", {K::Cell}},
        {"mark-case-ending", {}},
        {"apply-alternation", {K::String}},
        {"mark-fixed-ending", {}},
    };
    return table;
}

// Accepts a selector that names a cell as well as a word. This looser test decides whether an
// optional leading word is present; K::Word uses the stricter one below.
bool word_selector(const RuleArg& a)
{
    const auto* s = std::get_if<Selector>(&a.value);
    return s && s->word.has_value();
}

bool plain_word_selector(const RuleArg& a)
{
    const auto* s = std::get_if<Selector>(&a.value);
    return s && s->word.has_value() && !s->cell.has_value();
}

}

bool arg_matches(const RuleArg& arg, ArgKind kind)
{
    const auto& v = arg.value;
    const bool set = std::holds_alternative<RuleArg::Set>(v);
    const bool en = std::holds_alternative<RuleArg::Enum>(v);
    const bool str = std::holds_alternative<RuleArg::Str>(v);
    const bool integer = std::holds_alternative<RuleArg::Integer>(v);
    switch (kind) {
    case K::Word: return plain_word_selector(arg);
    // The word part is not looked at, so a cell selector passes with or without a word.
    case K::Cell: {
        const auto* s = std::get_if<Selector>(&v);
        return s && s->cell.has_value();
    }
    case K::String: return str;
    // A quoted string is refused as Bare but accepted as Literal; that is the only difference
    // between the two.
    case K::Bare: return set || en || integer;
    case K::Literal: return set || en || str || integer;
    case K::SetOrString: return set || str;
    case K::Integer: return integer;
    }
    return false;
}

// `first` is the number of leading arguments already accounted for. `feat` with a leading word has
// first 1 and two kinds, so it must have three arguments. The count check also keeps kinds[i -
// first] in range, so it has to come before the loop.
std::optional<std::string> check_args(const RuleCall& call, std::size_t first, const std::vector<ArgKind>& kinds)
{
    if (first + kinds.size() != call.args.size())
        return fmt::format("wrong argument count for `{}`", call.name);
    // The reported position counts from 1 and includes the leading word: a wrong value after a
    // word selector is at position 2.
    for (std::size_t i = first; i < call.args.size(); ++i)
        if (!arg_matches(call.args[i], kinds[i - first]))
            return fmt::format("wrong argument type at position {} in `{}`", i + 1, call.name);
    return std::nullopt;
}

std::optional<std::string> check_condition(const RuleCall& call)
{
    const auto& table = condition_table();
    const auto it = table.find(call.name);
    if (it == table.end())
        return fmt::format("unknown condition atom `{}` (LANGUAGE section 5)", call.name);
    const Signature& sig = it->second;
    switch (sig.shape) {
    case Shape::Fixed: return check_args(call, 0, sig.kinds);
    // If the first argument is no word selector, it is checked against the first listed kind
    // instead of being skipped.
    case Shape::OptionalWord: return check_args(call, !call.args.empty() && word_selector(call.args[0]) ? 1 : 0, sig.kinds);
    case Shape::ZeroOrOne:
        if (call.args.empty() || (call.args.size() == 1 && word_selector(call.args[0])))
            return std::nullopt;
        return fmt::format("wrong argument count for `{}`", call.name);
    case Shape::None:
        if (call.args.empty())
            return std::nullopt;
        return fmt::format("wrong argument count for `{}`", call.name);
    case Shape::Special: break;
    }
    // `all` and `any` need at least one expression, `not` exactly one.
    if (call.name == "all" || call.name == "any" || call.name == "not") {
        if (call.args.empty() || (call.name == "not" && call.args.size() != 1))
            return fmt::format("boolean arity error in `{}` (LANGUAGE section 2)", call.name);
        for (const auto& arg : call.args) {
            const auto* nested = std::get_if<RuleArg::Call>(&arg.value);
            if (!nested || !nested->call)
                return std::string("boolean connectives accept expressions only");
            // Nested calls go through the condition table too, so an action name inside a
            // connective is reported as an unknown condition.
            if (auto e = check_condition(*nested->call))
                return e;
        }
        return std::nullopt;
    }
    if (call.name == "agrees") {
        if (call.args.size() < 3)
            return std::string("agrees requires two words and at least one feature");
        if (!plain_word_selector(call.args[0]) || !plain_word_selector(call.args[1]))
            return std::string("agrees starts with two word selectors");
        // Narrower than Bare: sets and integers, which arg_matches would let through, are refused
        // as features.
        for (std::size_t i = 2; i < call.args.size(); ++i)
            if (!std::holds_alternative<RuleArg::Enum>(call.args[i].value))
                return std::string("agrees features must be bare names");
        return std::nullopt;
    }
    // verb-form
    const std::size_t first = !call.args.empty() && word_selector(call.args[0]) ? 1 : 0;
    // A lone word selector gives first 1 with one argument, which leaves no form to test and is an
    // error.
    if (first >= call.args.size())
        return std::string("verb-form requires at least one form");
    for (std::size_t i = first; i < call.args.size(); ++i)
        if (!arg_matches(call.args[i], K::Bare))
            return std::string("verb-form values must be bare Roman forms");
    return std::nullopt;
}

std::optional<std::string> check_action(const RuleCall& call)
{
    const auto& table = action_table();
    const auto it = table.find(call.name);
    if (it == table.end())
        return fmt::format("unknown action `{}` (LANGUAGE section 6)", call.name);
    // An action without kinds, such as `stop`, passes only with an empty argument list.
    if (it->second.empty()) {
        if (call.args.empty())
            return std::nullopt;
        return fmt::format("wrong argument count for `{}`", call.name);
    }
    return check_args(call, 0, it->second);
}

// These two look at the name only; a call can have a known name and still fail its argument check.
bool is_condition_name(std::string_view name) { return condition_table().contains(name); }
bool is_action_name(std::string_view name) { return action_table().contains(name); }

}
