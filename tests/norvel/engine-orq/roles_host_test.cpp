// The role calls of the rule language over hand-built role analyses: roles, and the khabar with
// its governor.
#include "roles_host_fixtures.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

using namespace roles_host_fixtures;

// Each check compares the whole outcome, reason text included, so rewording a reason in the host
// breaks this test. A call without a selector asks about the current word, just as w0 does.
TEST(RolesHost, RoleCalls)
{
    Fixture f;
    f.a.tokens = {role_token("كُتِبَ", {reading(PosClass::Verb, "masculine", "singular", "3")}), role_token("الدَّرْسُ", {reading(PosClass::Noun)}),
                  role_token("x", {})};
    f.a.verdicts = {decided(Role::Other), decided(Role::NaibFail, 0), undecided(Reason::of(Reason::Kind::AlternativesDisagree))};
    // The value 0 makes first-term hold and 1 makes it fail. Word 2 gets no value here and is
    // answered as undecided, so idafa cannot be treated as a plain flag.
    f.a.verdicts[0].idafa = 1;
    f.a.verdicts[1].idafa = 0;
    // From word 0, w-1 would be index -1. A selector that leaves the sentence gives unknown, not
    // fails, because nothing was learned about a role.
    EXPECT_EQ(f.ask(0, "role(w-1,subject)"), PredicateOutcome::unknown("roles: word selector outside the sentence"));
    // The rule word subject takes in NaibFail, the subject of a passive verb, so this decided role
    // holds for subject and fails for object.
    EXPECT_EQ(f.ask(1, "role(w0,subject)"), PredicateOutcome::holds("roles: Certain role NaibFail by [OrderAndMarks]"));
    EXPECT_EQ(f.ask(1, "role(object)"), PredicateOutcome::fails("roles: Certain role NaibFail by [OrderAndMarks]"));
    EXPECT_EQ(f.ask(2, "role(w0,subject)"), PredicateOutcome::unknown("roles: chunkings disagree (R23)"));
    EXPECT_EQ(f.ask(1, "role(w0,first-term)"), PredicateOutcome::holds("roles: true idafa head (R13/R14)"));
    EXPECT_EQ(f.ask(0, "role(first-term)"), PredicateOutcome::fails("roles: not an idafa head"));
    EXPECT_EQ(f.ask(2, "role(first-term)"), PredicateOutcome::unknown("roles: idafa status undecided"));
    EXPECT_EQ(f.ask(1, "role(w0,agent)"), PredicateOutcome::unknown("roles: unknown role name `agent`"));
    // Three tokens and two verdicts remain, so word 2 is inside the sentence but has no verdict to
    // read; the sentence length alone does not prove that a verdict exists.
    f.a.verdicts.pop_back();
    EXPECT_EQ(f.ask(2, "role(w0,subject)"), PredicateOutcome::unknown("roles: no cell for the word"));
    // Everything else goes to the wrapped host unchanged.
    EXPECT_EQ(f.ask(1, "pos(w0,noun)"), PredicateOutcome::unknown("inner pos(w0,noun)"));
}

TEST(RolesHost, KhabarAndGovernorCalls)
{
    Fixture f;
    f.a.tokens = {role_token("إِنَّ", {reading(PosClass::Particle)}), role_token("الْعِلْمَ", {reading(PosClass::Noun)}),
                  role_token("نُورٌ", {reading(PosClass::Noun)}), role_token("كَتَبَ", {reading(PosClass::Verb)})};
    f.a.verdicts = {decided(Role::Other), decided(Role::IsmInna, 0), decided(Role::KhabarInna, 0), decided(Role::Other)};
    f.a.verdicts[1].governed_by = std::pair{std::size_t{0}, GovernorKind::Inna};
    // From word 2, w-2 is word 0, the khabar's governor. On the next line w-1 is word 1, a
    // different word, so the same decided role gives a plain fails.
    EXPECT_EQ(f.ask(2, "khabar-of(w0,w-2)"), PredicateOutcome::holds("roles: Certain khabar and its governor"));
    EXPECT_EQ(f.ask(2, "khabar-of(w0,w-1)"), PredicateOutcome::fails("roles: Certain khabar and its governor"));
    EXPECT_EQ(f.ask(1, "khabar-of(w0,w-1)"), PredicateOutcome::fails("roles: Certain non-khabar role under this governor"));
    EXPECT_EQ(f.ask(3, "khabar-of(w0,w-1)"), PredicateOutcome::unknown("roles: the word is not in this governor's clause"));
    EXPECT_EQ(f.ask(1, "khabar-of(w0,w+9)"), PredicateOutcome::unknown("roles: word selector outside the sentence"));
    // The argument checks let these through; the host still refuses them.
    RuleCall one{"khabar-of", {RuleArg{Selector{0, std::nullopt}}}, 0, 0};
    EXPECT_EQ(RolesHost(f.a, f.inner, 1).call(one), PredicateOutcome::unknown("roles: khabar-of needs two word selectors"));
    RuleCall cell{"khabar-of", {RuleArg{Selector{0, std::nullopt}}, RuleArg{Selector{std::nullopt, rules::CellSel{rules::CellSel::Kind::Last, 0}}}}, 0, 0};
    EXPECT_EQ(RolesHost(f.a, f.inner, 1).call(cell), PredicateOutcome::unknown("roles: khabar-of needs two word selectors"));
    // Every chunking placed the word under the governor as something other than its khabar.
    f.a.chunk_analyses.resize(2);
    // The 0 is the index of the excluding governor, and w-3 from word 3 selects that same word 0.
    // The exclusion counts only when both chunkings carry it: clearing one of them turns fails
    // back into unknown.
    for (auto& c : f.a.chunk_analyses) {
        c.verdicts.resize(4);
        c.verdicts[3].khabar_excluded_by = 0;
    }
    EXPECT_EQ(f.ask(3, "khabar-of(w0,w-3)"), PredicateOutcome::fails("roles: R4 or R11 excludes this word as khabar"));
    f.a.chunk_analyses[1].verdicts[3].khabar_excluded_by.reset();
    EXPECT_EQ(f.ask(3, "khabar-of(w0,w-3)"), PredicateOutcome::unknown("roles: the word is not in this governor's clause"));

    EXPECT_EQ(f.ask(1, "governed-by(w0,\"prep-simple\")"), PredicateOutcome::fails("roles: Certain governor of kind Inna"));
    EXPECT_EQ(f.ask(1, "governed-by(w0,\"inna\")"), PredicateOutcome::holds("roles: Certain governor of kind Inna"));
    // This list name is passed on to the wrapped host, while inna above is compared with the
    // decided governor kind.
    EXPECT_EQ(f.ask(1, "governed-by(w0,\"inna_sisters\")"), PredicateOutcome::unknown("inner governed-by(w0,\"inna_sisters\")"));
    // The part of speech settles this one: word 3 has only a verb reading, and a preposition does
    // not govern a verb.
    EXPECT_EQ(f.ask(3, "governed-by(w0,\"prep-simple\")"), PredicateOutcome::fails("roles: a verb is not governed by jarr"));
    EXPECT_EQ(f.ask(3, "governed-by(w+4,\"jus\")"), PredicateOutcome::unknown("inner governed-by(w+4,\"jus\")"));
}

}
}
