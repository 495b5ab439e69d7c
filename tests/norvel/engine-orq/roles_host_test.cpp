// The role calls of the rule language over hand-built role analyses, and the agreement and idafa
// tests they rest on.
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

namespace calvera::orq::text {
inline void PrintTo(const PredicateOutcome& o, std::ostream* os) { *os << truth_name(o.truth) << " \"" << o.reason << "\""; }
}

namespace calvera::orq::rules {
namespace {

using roles::Case;
using roles::GovernorKind;
using roles::LatticeReading;
using roles::PosClass;
using roles::Reason;
using roles::Role;
using roles::RoleToken;
using roles::Segment;
using roles::TokenVerdict;
using text::Truth;

// A sentence token with its text and readings and nothing else.
inline RoleToken role_token(std::string text, std::vector<LatticeReading> readings = {})
{
    RoleToken t;
    t.text = std::move(text);
    t.readings = std::move(readings);
    return t;
}

// Never consulted by the role calls it stands behind; says so when it is.
class InnerHost final : public RuleHost {
public:
    PredicateOutcome call(const RuleCall& c) const override { return PredicateOutcome::unknown("inner " + print_call(c)); }
    PredicateOutcome action(const RuleCall& a) const override { return PredicateOutcome::unknown("inner " + print_call(a)); }
};

LatticeReading reading(PosClass k, std::string gender = {}, std::string number = {}, std::string person = {})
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

TokenVerdict decided(Role r, std::optional<std::size_t> governor = std::nullopt)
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
    return c ? *c : RuleCall{};
}

struct Fixture {
    roles::RoleAnalysis a;
    InnerHost inner;
    PredicateOutcome ask(std::size_t focus, std::string_view call) const { return RolesHost(a, inner, focus).call(parsed(call)); }
};

TEST(RolesHost, RoleCalls)
{
    Fixture f;
    f.a.tokens = {role_token("كُتِبَ", {reading(PosClass::Verb, "masculine", "singular", "3")}), role_token("الدَّرْسُ", {reading(PosClass::Noun)}),
                  role_token("x", {})};
    f.a.verdicts = {decided(Role::Other), decided(Role::NaibFail, 0), undecided(Reason::of(Reason::Kind::AlternativesDisagree))};
    f.a.verdicts[0].idafa = 1;
    f.a.verdicts[1].idafa = 0;
    EXPECT_EQ(f.ask(0, "role(w-1,subject)"), PredicateOutcome::unknown("roles: word selector outside the sentence"));
    EXPECT_EQ(f.ask(1, "role(w0,subject)"), PredicateOutcome::holds("roles: Certain role NaibFail by [OrderAndMarks]"));
    EXPECT_EQ(f.ask(1, "role(object)"), PredicateOutcome::fails("roles: Certain role NaibFail by [OrderAndMarks]"));
    EXPECT_EQ(f.ask(2, "role(w0,subject)"), PredicateOutcome::unknown("roles: chunkings disagree (R23)"));
    EXPECT_EQ(f.ask(1, "role(w0,first-term)"), PredicateOutcome::holds("roles: true idafa head (R13/R14)"));
    EXPECT_EQ(f.ask(0, "role(first-term)"), PredicateOutcome::fails("roles: not an idafa head"));
    EXPECT_EQ(f.ask(2, "role(first-term)"), PredicateOutcome::unknown("roles: idafa status undecided"));
    EXPECT_EQ(f.ask(1, "role(w0,agent)"), PredicateOutcome::unknown("roles: unknown role name `agent`"));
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
    for (auto& c : f.a.chunk_analyses) {
        c.verdicts.resize(4);
        c.verdicts[3].khabar_excluded_by = 0;
    }
    EXPECT_EQ(f.ask(3, "khabar-of(w0,w-3)"), PredicateOutcome::fails("roles: R4 or R11 excludes this word as khabar"));
    f.a.chunk_analyses[1].verdicts[3].khabar_excluded_by.reset();
    EXPECT_EQ(f.ask(3, "khabar-of(w0,w-3)"), PredicateOutcome::unknown("roles: the word is not in this governor's clause"));

    EXPECT_EQ(f.ask(1, "governed-by(w0,\"prep-simple\")"), PredicateOutcome::fails("roles: Certain governor of kind Inna"));
    EXPECT_EQ(f.ask(1, "governed-by(w0,\"inna\")"), PredicateOutcome::holds("roles: Certain governor of kind Inna"));
    EXPECT_EQ(f.ask(1, "governed-by(w0,\"inna_sisters\")"), PredicateOutcome::unknown("inner governed-by(w0,\"inna_sisters\")"));
    EXPECT_EQ(f.ask(3, "governed-by(w0,\"prep-simple\")"), PredicateOutcome::fails("roles: a verb is not governed by jarr"));
    EXPECT_EQ(f.ask(3, "governed-by(w+4,\"jus\")"), PredicateOutcome::unknown("inner governed-by(w+4,\"jus\")"));
}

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

TEST(RolesHost, AgreesVso)
{
    struct Case {
        const char* name;
        std::vector<LatticeReading> verb;
        std::vector<LatticeReading> subject;
        TokenVerdict verdict;
        Truth truth;
        std::string reason;
    };
    LatticeReading plural_verb = reading(PosClass::Verb, "masculine", "plural", "3");
    plural_verb.segment = Segment{Segment::Kind::VerbAffixes, "وا", std::nullopt, std::nullopt, {}};
    LatticeReading sound_plural = reading(PosClass::Noun, "masculine", "plural");
    sound_plural.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ون"};
    sound_plural.lemma = "مُعَلِّم";
    LatticeReading short_plural = sound_plural;
    short_plural.lemma = "بَنّ";
    LatticeReading bare_noun = reading(PosClass::Noun, "masculine");
    LatticeReading ending_noun = bare_noun;
    ending_noun.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ان"};
    const auto m = reading(PosClass::Verb, "masculine", "singular", "3");
    const auto fem = reading(PosClass::Verb, "feminine", "singular", "3");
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
        f.a.verdicts = {decided(Role::Other), c.verdict};
        EXPECT_EQ(f.ask(1, "agrees-vso(w-1,w0)"), (PredicateOutcome{c.truth, c.reason}));
    }
    Fixture f;
    f.a.tokens = {role_token("v", {reading(PosClass::Verb)}), role_token("s", {})};
    f.a.verdicts = {decided(Role::Other)};
    EXPECT_EQ(roles::verb_subject_agreement(f.a.tokens, f.a.verdicts, 0, 1).reason, Reason::of(Reason::Kind::MissingReading));
    RuleCall one{"agrees-vso", {RuleArg{Selector{0, std::nullopt}}}, 0, 0};
    EXPECT_EQ(RolesHost(f.a, f.inner, 0).call(one), PredicateOutcome::unknown("roles: agrees-vso needs two word selectors"));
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

TEST(Idafa, PairTests)
{
    auto noun = [](const char* text) { return role_token(text, {reading(PosClass::Noun)}); };
    auto with_split = [](RoleToken t, bool article, bool tanwin) {
        t.split = roles::TokenSplit{t.text, std::nullopt, article, tanwin};
        return t;
    };
    // غَيْرُ طالبٍ at the end of the sentence: a true idafa.
    const roles::Tokens ghayru{noun("غَيْرُ"), with_split(noun("طالبٍ"), false, true)};
    EXPECT_EQ(roles::idafa_check(ghayru, 0, 1, 2, true).kind, roles::IdafaAnswer::Kind::Idafa);
    EXPECT_EQ(roles::idafa_status(ghayru, 0), 0);
    const roles::Tokens no_vowel{noun("غَيْر"), with_split(noun("طالبٍ"), false, true)};
    EXPECT_EQ(roles::idafa_check(no_vowel, 0, 1, 2, true), (roles::IdafaAnswer{roles::IdafaAnswer::Kind::Abstain, roles::AbstainCode::A7}));
    const roles::Tokens zarf{noun("أَمَامَ"), with_split(noun("الْبَيْتِ"), true, false)};
    EXPECT_EQ(roles::idafa_check(zarf, 0, 1, 2, true), (roles::IdafaAnswer{roles::IdafaAnswer::Kind::Abstain, roles::AbstainCode::A20}));
    const roles::Tokens coordinated{noun("كِتَابُ"), role_token("وَ", {reading(PosClass::Particle)})};
    EXPECT_EQ(roles::idafa_status(coordinated, 0), 1);
    EXPECT_EQ(roles::idafa_status(roles::Tokens{noun("كِتَابُ")}, 0), 1);  // the last token
    EXPECT_TRUE(roles::opens_clause(ghayru, 0));
    EXPECT_FALSE(roles::opens_clause(ghayru, 1));
    EXPECT_EQ(roles::case_by_final_mark(ghayru, 0), Case::Nominative);
    EXPECT_TRUE(roles::genitive_cue(roles::Tokens{noun("بَيْتِ")}, 0));
}

}
}

namespace calvera::orq::rules {
namespace {

TEST(WordLists, RecognisersOverReadings)
{
    auto with_lemma = [](PosClass k, const char* lemma, std::string number = {}) {
        LatticeReading r = reading(k, {}, std::move(number));
        r.lemma = lemma;
        return r;
    };
    auto declined = [](PosClass k, const char* declension) {
        LatticeReading r = reading(k);
        r.declension = declension;
        return r;
    };
    const roles::Tokens t{
        role_token("هذا", {reading(PosClass::Demonstrative)}),
        role_token("كتاب", {declined(PosClass::Noun, "triptote"), declined(PosClass::Noun, "diptote")}),
        role_token("كتاب", {reading(PosClass::Noun)}),
        role_token("حسن", {reading(PosClass::Noun), reading(PosClass::Adjective)}),
        role_token("أجاب", {with_lemma(PosClass::Verb, "أَجَابَ")}),
        role_token("قال", {with_lemma(PosClass::Verb, "قَالَ")}),
        role_token("منح", {with_lemma(PosClass::Verb, "مَنَحَ")}),
        role_token("أيام", {with_lemma(PosClass::Noun, "يَوْم", "plural")}),
        role_token("يوما", {with_lemma(PosClass::Noun, "يَوْم", "singular")}),
        role_token("أَمَامَ", {reading(PosClass::Noun)}),
        role_token("أمام", {reading(PosClass::Noun)}),
    };
    EXPECT_EQ(roles::declinability(t, 0), roles::Declinability::ClosedIndeclinable);
    EXPECT_EQ(roles::declinability(t, 1), roles::Declinability::Declinable);
    EXPECT_EQ(roles::declinability(t, 2), roles::Declinability::Undecided);
    EXPECT_EQ(roles::declinability(t, 3), roles::Declinability::Undecided);
    EXPECT_TRUE(roles::is_saying_verb(t, 4));
    EXPECT_TRUE(roles::is_saying_verb(t, 5));
    EXPECT_FALSE(roles::is_saying_verb(t, 6));
    EXPECT_TRUE(roles::is_two_object_verb(t, 6));
    LatticeReading ditransitive = reading(PosClass::Verb);
    ditransitive.transitivity = {2};
    EXPECT_TRUE(roles::is_two_object_verb(roles::Tokens{role_token("x", {ditransitive})}, 0));
    EXPECT_FALSE(roles::is_adverbial_noun(t, 7));  // plural
    EXPECT_TRUE(roles::is_adverbial_noun(t, 8));
    EXPECT_TRUE(roles::is_demonstrative(t, 0));
    EXPECT_TRUE(roles::is_zarf(t, 9));
    EXPECT_FALSE(roles::is_zarf(t, 10));
    EXPECT_TRUE(roles::is_zarf_skeleton(t, 10));
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لم"), std::nullopt);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لَنْ"), std::nullopt);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لن"), GovernorKind::Nasb);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لَم"), GovernorKind::Jazm);
    EXPECT_TRUE(roles::is_clause_punctuation("؟"));
    EXPECT_FALSE(roles::is_clause_punctuation("-"));
}

TEST(TokenPredicates, ReadingQuestions)
{
    LatticeReading diptote = reading(PosClass::Noun);
    diptote.declension = "diptote";
    RoleToken bare = role_token("أحمدَ", {diptote});
    RoleToken with_article = bare;
    with_article.split = roles::TokenSplit{"الأحمدَ", std::nullopt, true, false};
    EXPECT_TRUE(roles::ending_hides_case(roles::Tokens{bare}, 0, text::kFatha));
    EXPECT_FALSE(roles::ending_hides_case(roles::Tokens{with_article}, 0, text::kFatha));
    EXPECT_FALSE(roles::ending_hides_case(roles::Tokens{role_token("x", {})}, 0, text::kFatha));
    LatticeReading whole = reading(PosClass::Noun);
    LatticeReading ending = whole;
    ending.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ون"};
    EXPECT_EQ(roles::number_text_inferred(whole), "Singular");
    EXPECT_EQ(roles::number_text_inferred(ending), std::nullopt);
    LatticeReading plural = ending;
    plural.number = "plural";
    plural.lemma = "مُعَلِّم";
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    plural.lemma = "كَاتِب";
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    plural.lemma = "بَنّ";
    EXPECT_FALSE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {whole})}, 0));
    const roles::Tokens mixed{role_token("x", {reading(PosClass::Verb), reading(PosClass::Noun)})};
    EXPECT_FALSE(roles::verb_summary(mixed, 0).has_value());
    EXPECT_TRUE(roles::has_verb_and_nominal(mixed, 0));
    LatticeReading a = reading(PosClass::Verb, "masculine", "plural", "3"), b = a;
    a.segment = Segment{Segment::Kind::VerbAffixes, "و", std::nullopt, std::nullopt, {}};
    b.segment = Segment{Segment::Kind::VerbAffixes, "ا", std::nullopt, std::nullopt, {}};
    const auto summary = roles::verb_summary(roles::Tokens{role_token("x", {a, b})}, 0);
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->suffix.has_value());
    EXPECT_EQ(summary->number, 2);
    EXPECT_EQ(roles::unanimous_feature(roles::Tokens{role_token("x", {reading(PosClass::Noun, "masculine"), reading(PosClass::Noun, "feminine")})}, 0,
                                       roles::gender_text),
              std::nullopt);
    EXPECT_EQ(roles::unanimous_feature(roles::Tokens{role_token("x", {reading(PosClass::Noun)})}, 0, roles::gender_text), std::nullopt);
}

}
}

namespace calvera::orq::rules {
namespace {

TEST(LetterEndings, CaseSetsOverTheSentence)
{
    const auto& closed = *testing_support::closed_lists();
    auto sound = [](const char* ending, const char* lemma = "مُعَلِّم", const char* number = "plural") {
        LatticeReading r = reading(PosClass::Noun, "masculine", number);
        r.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, ending};
        r.lemma = lemma;
        return r;
    };
    RoleToken definite = role_token("الْمَدْرَسَةِ", {reading(PosClass::Noun)});
    definite.split = roles::TokenSplit{"الْمَدْرَسَةِ", std::nullopt, true, false};
    RoleToken indefinite = role_token("مَدْرَسَةٍ", {reading(PosClass::Noun)});
    indefinite.split = roles::TokenSplit{"مَدْرَسَةٍ", std::nullopt, false, true};
    RoleToken with_wa = definite;
    with_wa.split->proclitic = "وَ";
    using S = std::set<Case>;
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِينَ", {sound("ين")})}, closed, 0), (S{Case::Accusative, Case::Genitive}));
    EXPECT_TRUE(roles::letter_excludes_nominative(roles::Tokens{role_token("x", {sound("ين")})}, closed, 0));
    EXPECT_TRUE(roles::letter_nominative_only(roles::Tokens{role_token("x", {sound("ان")})}, closed, 0));
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("x", {sound("ان"), sound("ين")})}, closed, 0).empty());
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("x", {sound("ان"), reading(PosClass::Noun)})}, closed, 0).empty());
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِي", {sound("ي")}), definite}, closed, 0), (S{Case::Accusative, Case::Genitive}));
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِي", {sound("ي")}), indefinite}, closed, 0).empty());
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمُو", {sound("و")})}, closed, 0).empty());
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمُو", {sound("و")}), with_wa}, closed, 0).empty());
    // The five nouns: أَبُو, أَبَا, أَبِي before a definite noun.
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("أَبِي", {sound("ي", "أَبٌ", "singular")}), definite}, closed, 0), (S{Case::Genitive}));
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("أَبَا", {sound("ا", "أَبٌ", "singular")}), definite}, closed, 0), (S{Case::Accusative}));
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{}, closed, 3).empty());
}

}
}
