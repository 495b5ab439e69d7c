// The rule-action language: any bytes as a condition and as an action list. A parsed text must
// print to a form that parses again to the same print, and every error must point inside the text.
#include "engines/engine-orq/rules/parser.h"

#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace calvera::orq::rules;

namespace {

void check_error(std::string_view text, const RuleParseError& e)
{
    if (e.start > text.size() || e.end < e.start || e.end > text.size() || e.line == 0 || e.column == 0 || e.message.empty())
        std::abort();
}

void check_round_trip(const RuleCall& call)
{
    const std::string printed = print_call(call);
    auto again = parse_call(printed, 0, 0);
    if (!again || again->next != printed.size() || print_call(again->call) != printed)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Rule texts are UTF-8 by contract: the rule table's reader refuses anything else.
    if (!calvera::base::utf8::is_valid(input))
        return 0;
    if (auto parsed = parse_call(input, 0, 0)) {
        if (parsed->next > input.size() || parsed->call.end != parsed->next)
            std::abort();
        check_round_trip(parsed->call);
    } else {
        check_error(input, parsed.error());
    }
    if (auto condition = parse_rule_expression(input))
        check_round_trip(*condition);
    else
        check_error(input, condition.error());
    if (auto actions = parse_rule_actions(input)) {
        for (const auto& action : *actions)
            check_round_trip(action);
    } else {
        check_error(input, actions.error());
    }
    return 0;
}
