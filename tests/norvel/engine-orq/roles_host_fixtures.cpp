/*
 * Builds the tokens, readings and verdicts that tests put into a role analysis, and asks a single
 * rule call about a chosen token of it. The call text is parsed and run through RolesHost with
 * InnerHost behind it, whose reasons start with "inner" so that a call passed on shows up in the
 * comparison.
 */
#include "roles_host_fixtures.h"

namespace calvera::orq::rules {
namespace roles_host_fixtures {

RoleToken role_token(std::string text, std::vector<LatticeReading> readings)
{
    RoleToken t;
    t.text = std::move(text);
    t.readings = std::move(readings);
    return t;
}

PredicateOutcome InnerHost::call(const RuleCall& c) const { return PredicateOutcome::unknown("inner " + print_call(c)); }
PredicateOutcome InnerHost::action(const RuleCall& a) const { return PredicateOutcome::unknown("inner " + print_call(a)); }

LatticeReading reading(PosClass k, std::string gender, std::string number, std::string person)
{
    LatticeReading r;
    r.klass = k;
    r.gender = std::move(gender);
    r.number = std::move(number);
    r.person = std::move(person);
    if (k == PosClass::Verb)
        r.tense = "past";
    return r;
}

TokenVerdict decided(Role r, std::optional<std::size_t> governor)
{
    TokenVerdict v;
    v.decided = true;
    v.roles = {r};
    v.governor = governor;
    v.bases = {roles::Basis{roles::Basis::Kind::OrderAndMarks, {}}};
    return v;
}

TokenVerdict undecided(Reason r)
{
    TokenVerdict v;
    v.reason = std::move(r);
    return v;
}

RuleCall parsed(std::string_view text)
{
    auto c = parse_rule_expression(text);
    EXPECT_TRUE(c.has_value()) << text;
    // Text that does not parse is reported by the expectation above, and an empty call is returned
    // so the empty optional is never dereferenced.
    return c ? *c : RuleCall{};
}

PredicateOutcome Fixture::ask(std::size_t focus, std::string_view call) const { return RolesHost(a, inner, focus).call(parsed(call)); }

}
}
