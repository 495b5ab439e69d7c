// The agreement and idafa tests the role calls of the rule language rest on.
#include "roles_host_fixtures.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

using namespace roles_host_fixtures;

// Each case is a two-token sentence with the verb at 0 and the subject at 1. The call is asked
// with the focus on 1, so w-1 selects the verb and w0 the subject. Both the truth and the exact
// reason text are compared, so rewording a reason in the host breaks these cases.
TEST(RolesHost, AgreesVso)
{
    struct Case {
        const char* name;
        std::vector<LatticeReading> verb;
        std::vector<LatticeReading> subject;
        // Verdict of the subject token alone; the verb is given Role::Other in every case. The
        // governor inside it is a token index, so 0 points at the verb.
        TokenVerdict verdict;
        Truth truth;
        std::string reason;
    };
    LatticeReading plural_verb = reading(PosClass::Verb, "masculine", "plural", "3");
    // The suffix makes this a verb already marked for plural. Followed by an explicit noun subject
    // it fails even though the genders match.
    plural_verb.segment = Segment{Segment::Kind::VerbAffixes, "وا", std::nullopt, std::nullopt, {}};
    LatticeReading sound_plural = reading(PosClass::Noun, "masculine", "plural");
    sound_plural.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ون"};
    // The lemma matters as much as the ending: the sound plural case holds with this one, while
    // short_plural, which differs only in its lemma, comes back Unknown with A21.
    sound_plural.lemma = "مُعَلِّم";
    LatticeReading short_plural = sound_plural;
    short_plural.lemma = "بَنّ";
    // No number is set here. For a whole-word reading the number is inferred as singular, so the
    // call can still hold; ending_noun adds a sound ending, which leaves the number open and gives
    // A16.
    LatticeReading bare_noun = reading(PosClass::Noun, "masculine");
    LatticeReading ending_noun = bare_noun;
    ending_noun.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ان"};
    const auto m = reading(PosClass::Verb, "masculine", "singular", "3");
    const auto fem = reading(PosClass::Verb, "feminine", "singular", "3");
    // Fails needs positive evidence of a clash, and doubtful evidence gives Unknown. For instance,
    // a subject whose governor is 5 instead of 0 belongs to another verb, so the answer is Unknown
    // and not Fails. A feminine singular verb holds with a plural that has no sound ending but
    // fails with the masculine sound plural.
    const Case cases[] = {
        {"masculine verb, masculine subject", {m}, {reading(PosClass::Noun, "masculine", "singular")}, decided(Role::Fail, 0), Truth::Holds,
         "roles: singular verb agreeing in gender (R20)"},
        {"masculine verb, feminine subject", {m}, {reading(PosClass::Noun, "feminine", "singular")}, decided(Role::Fail, 0), Truth::Fails,
         "roles: verb number or gender contradicts the subject (R20)"},
        {"plural suffix", {plural_verb}, {reading(PosClass::Noun, "masculine", "singular")}, decided(Role::Fail, 0), Truth::Fails,
         "roles: verb number or gender contradicts the subject (R20)"},
        {"first person", {reading(PosClass::Verb, "masculine", "singular", "1")}, {reading(PosClass::Noun, "masculine", "singular")},
         decided(Role::Fail, 0), Truth::Unknown, "roles: A18 pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"},
        {"pronoun subject", {m}, {reading(PosClass::Pronoun, "masculine", "singular")}, decided(Role::Fail, 0), Truth::Unknown,
         "roles: A18 pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"},
        {"broken plural, feminine verb", {fem}, {reading(PosClass::Noun, "masculine", "plural")}, decided(Role::Fail, 0), Truth::Holds,
         "roles: singular verb agreeing in gender (R20)"},
        {"sound plural, masculine verb", {m}, {sound_plural}, decided(Role::Fail, 0), Truth::Holds, "roles: singular verb agreeing in gender (R20)"},
        {"sound plural, feminine verb", {fem}, {sound_plural}, decided(Role::Fail, 0), Truth::Fails,
         "roles: verb number or gender contradicts the subject (R20)"},
        {"sound plural the participle test refuses", {m}, {short_plural}, decided(Role::Fail, 0), Truth::Unknown,
         "roles: A21 gender or plural-kind evidence is a spelling heuristic: no pack gender, or a synthesised sound-plural letter reading"},
        {"object, not subject", {m}, {bare_noun}, decided(Role::MafulBihi, 0), Truth::Unknown,
         "roles: A18 pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"},
        {"subject of another verb", {m}, {bare_noun}, decided(Role::Fail, 5), Truth::Unknown,
         "roles: A18 pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"},
        {"no unique role", {m}, {bare_noun}, undecided(Reason::abstain(roles::AbstainCode::A4)), Truth::Unknown,
         "roles: A4 third-singular verb with nominals and no letter, valence or gender cue"},
        {"number inferred from a whole word", {m}, {bare_noun}, decided(Role::Fail, 0), Truth::Holds, "roles: singular verb agreeing in gender (R20)"},
        {"number left open by a sound ending", {m}, {ending_noun}, decided(Role::Fail, 0), Truth::Unknown,
         "roles: A16 subject gender or number not unanimous"},
        {"a numeral subject", {m}, {reading(PosClass::Numeral, "feminine", "singular")}, decided(Role::Fail, 0), Truth::Unknown,
         "roles: A16 subject gender or number not unanimous"},
        {"verb genders differ", {m, fem}, {bare_noun}, decided(Role::Fail, 0), Truth::Unknown,
         "roles: A1 a token on the path has no pack reading or its POS class is not unanimous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.a.tokens = {role_token("v", c.verb), role_token("s", c.subject)};
        // Verdicts run parallel to tokens, so the verb's entry must come first for the subject's
        // verdict to land at index 1.
        f.a.verdicts = {decided(Role::Other), c.verdict};
        EXPECT_EQ(f.ask(1, "agrees-vso(w-1,w0)"), (PredicateOutcome{c.truth, c.reason}));
    }
    Fixture f;
    // The subject has an empty reading list, and there is one verdict for two tokens. The
    // predicate is called directly here, and its reason must be the missing reading.
    f.a.tokens = {role_token("v", {reading(PosClass::Verb)}), role_token("s", {})};
    f.a.verdicts = {decided(Role::Other)};
    EXPECT_EQ(roles::verb_subject_agreement(f.a.tokens, f.a.verdicts, 0, 1).reason, Reason::of(Reason::Kind::MissingReading));
    // Built by hand with a single selector to reach the argument check. A wrong argument count
    // gives an unknown outcome with its own message, not a failed agreement.
    RuleCall one{"agrees-vso", {RuleArg{Selector{0, std::nullopt}}}, 0, 0};
    EXPECT_EQ(RolesHost(f.a, f.inner, 0).call(one), PredicateOutcome::unknown("roles: agrees-vso needs two word selectors"));
}

TEST(Idafa, PairTests)
{
    auto noun = [](const char* text) { return role_token(text, {reading(PosClass::Noun)}); };
    // Takes the token by value, so the token passed in keeps its empty split. The two flags are
    // what tell a definite second noun from an indefinite one with tanwin.
    auto with_split = [](RoleToken t, bool article, bool tanwin) {
        t.split = roles::TokenSplit{t.text, std::nullopt, article, tanwin};
        return t;
    };
    // غَيْرُ طالبٍ at the end of the sentence: a true idafa.
    const roles::Tokens ghayru{noun("غَيْرُ"), with_split(noun("طالبٍ"), false, true)};
    EXPECT_EQ(roles::idafa_check(ghayru, 0, 1, 2, true).kind, roles::IdafaAnswer::Kind::Idafa);
    // Status 0 goes with a pair accepted as an idafa; the checks below expect 1 where no noun
    // follows the head.
    EXPECT_EQ(roles::idafa_status(ghayru, 0), 0);
    // The same pair without the final damma on the head. With no case vowel to go by, the check
    // abstains with A7 instead of accepting the pair.
    const roles::Tokens no_vowel{noun("غَيْر"), with_split(noun("طالبٍ"), false, true)};
    EXPECT_EQ(roles::idafa_check(no_vowel, 0, 1, 2, true), (roles::IdafaAnswer{roles::IdafaAnswer::Kind::Abstain, roles::AbstainCode::A7}));
    // The head is an adverbial of place ending in fatha. Even before a definite genitive the check
    // abstains, with A20.
    const roles::Tokens zarf{noun("أَمَامَ"), with_split(noun("الْبَيْتِ"), true, false)};
    EXPECT_EQ(roles::idafa_check(zarf, 0, 1, 2, true), (roles::IdafaAnswer{roles::IdafaAnswer::Kind::Abstain, roles::AbstainCode::A20}));
    // The token after the noun is a particle, so there is nothing to annex to.
    const roles::Tokens coordinated{noun("كِتَابُ"), role_token("وَ", {reading(PosClass::Particle)})};
    EXPECT_EQ(roles::idafa_status(coordinated, 0), 1);
    EXPECT_EQ(roles::idafa_status(roles::Tokens{noun("كِتَابُ")}, 0), 1);  // the last token
    // The first token of a sentence opens a clause, while the noun right after it does not.
    EXPECT_TRUE(roles::opens_clause(ghayru, 0));
    EXPECT_FALSE(roles::opens_clause(ghayru, 1));
    EXPECT_EQ(roles::case_by_final_mark(ghayru, 0), Case::Nominative);
    // One token with a final kasra is enough for the cue, so it cannot depend on a neighbour.
    EXPECT_TRUE(roles::genitive_cue(roles::Tokens{noun("بَيْتِ")}, 0));
}

}
}
