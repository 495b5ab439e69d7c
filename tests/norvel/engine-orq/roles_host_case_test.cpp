// The role calls of the rule language over hand-built role analyses: the case form a role asks
// for, and the false idafa.
#include "roles_host_fixtures.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

using namespace roles_host_fixtures;

TEST(RolesHost, CaseFormFitsRole)
{
    Fixture f;
    LatticeReading dual = reading(PosClass::Noun, "masculine", "dual");
    dual.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ان"};
    RoleToken next = role_token("الْبَيْتِ", {reading(PosClass::Noun)});
    next.split = roles::TokenSplit{"الْبَيْتِ", std::nullopt, true, false};
    f.a.tokens = {role_token("فِي", {reading(PosClass::Particle)}), role_token("مُعَلِّمُونَ", {reading(PosClass::Noun)}),
                  role_token("الْكَبِيرُ", {reading(PosClass::Adjective)}), role_token("بَابَا", {dual}), next};
    f.a.verdicts = {decided(Role::Other), decided(Role::Majrur, 0), decided(Role::Naat, 1), TokenVerdict{}, decided(Role::MudafIlayh, 3)};
    f.a.verdicts[1].letter_cases = {Case::Nominative};
    EXPECT_EQ(f.ask(1, "case-form-fits-role()"), PredicateOutcome::fails("roles: letter ending allows {Nominative}, role requires Genitive"));
    f.a.verdicts[1].letter_cases = {Case::Accusative, Case::Genitive};
    EXPECT_EQ(f.ask(1, "case-form-fits-role(w0)"), PredicateOutcome::holds("roles: letter ending allows {Accusative, Genitive}, role requires Genitive"));
    // A naat takes its head's case; its own letter ending says nothing here.
    EXPECT_EQ(f.ask(2, "case-form-fits-role()").reason,
              "roles: A17 class not Certain for dual or sound plural, estimated case, or diptote genitive fatha");
    f.a.verdicts[2].letter_cases = {Case::Genitive};
    EXPECT_EQ(f.ask(2, "case-form-fits-role()"), PredicateOutcome::holds("roles: letter ending allows {Genitive}, role requires Genitive"));
    EXPECT_EQ(f.ask(0, "case-form-fits-role()").reason.substr(0, 10), "roles: A17");  // Other has no case
    // Undecided dual before a definite noun: the construct dual's case is estimated.
    EXPECT_EQ(f.ask(3, "case-form-fits-role()").reason.substr(0, 10), "roles: A17");
    f.a.verdicts[3].reason = Reason::abstain(roles::AbstainCode::A7);
    EXPECT_EQ(f.ask(3, "case-form-fits-role()").reason.substr(0, 9), "roles: A7");
}

TEST(RolesHost, FalseIdafa)
{
    // An article-bearing adjective written with a damma before a definite genitive: الْحَسَنُ الْوَجْهِ.
    Fixture f;
    RoleToken adjective = role_token("الْحَسَنُ", {reading(PosClass::Adjective)});
    adjective.readings[0].lemma = "حَسَن";
    adjective.split = roles::TokenSplit{"الْحَسَنُ", std::nullopt, true, false};
    RoleToken noun = role_token("الْوَجْهِ", {reading(PosClass::Noun)});
    noun.split = roles::TokenSplit{"الْوَجْهِ", std::nullopt, true, false};
    f.a.tokens = {adjective, noun};
    f.a.verdicts = {TokenVerdict{}, TokenVerdict{}};
    EXPECT_EQ(f.ask(0, "false-idafa()"), PredicateOutcome::holds("roles: article-bearing wasf annexed to a definite genitive (R15)"));
    EXPECT_EQ(roles::idafa_status(f.a.tokens, 0), 1);
    EXPECT_EQ(f.ask(1, "false-idafa()"), PredicateOutcome::fails("roles: not a false idafa head"));  // nothing follows
    f.a.tokens[0].readings[0].lemma = "حَاسِن";  // a participle: its tense decides, so undecided
    EXPECT_EQ(f.ask(0, "false-idafa()").reason,
              "roles: A9 false idafa without the article, participle tense undecidable, frozen compound or title plus name");
}

}
}
