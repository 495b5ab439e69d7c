// The verb clause assigner over hand-written tokens and frames: the cases the seed pack's sentences do
// not reach (a passive verb, a first-person verb with an object pronoun, the gender cue, the
// construct-state guard, a verb token whose readings are not all verbs).
#include "engines/engine-orq/roles/verb_clause.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

LatticeReading verb_reading(std::string person, std::string gender, std::string voice, std::string suffix = {},
                            std::optional<std::string> object = std::nullopt)
{
    LatticeReading r;
    r.klass = PosClass::Verb;
    r.lemma = "ضَرَبَ";
    r.person = std::move(person);
    r.number = "singular";
    r.gender = std::move(gender);
    r.voice = std::move(voice);
    r.transitivity = {1};
    r.segment.kind = Segment::Kind::VerbAffixes;
    r.segment.suffix = std::move(suffix);
    r.segment.object_pronoun = std::move(object);
    return r;
}

RoleToken token(std::string text, std::vector<LatticeReading> readings, bool article = false, bool tanwin = false)
{
    RoleToken t;
    t.text = std::move(text);
    t.readings = std::move(readings);
    TokenSplit s;
    s.stem = t.text;
    s.has_article = article;
    s.ends_in_tanwin = tanwin;
    t.split = s;
    return t;
}

LatticeReading nominal(PosClass klass, std::string gender, std::string lemma = {})
{
    LatticeReading r;
    r.klass = klass;
    r.gender = std::move(gender);
    r.number = "singular";
    r.lemma = std::move(lemma);
    return r;
}

std::vector<std::string> run(const std::vector<RoleToken>& tokens, RoleSwitches switches = {})
{
    FrameRecord verb;
    verb.kind = FrameKind::VerbToken;
    verb.end = 1;
    std::vector<FrameRecord> after;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        FrameRecord f;
        f.start = f.head = i;
        f.end = i + 1;
        after.push_back(f);
    }
    std::vector<ChunkVerdict> verdicts(tokens.size());
    ClauseRecord clause;
    verb_clause_roles(clause, tokens, *testing_support::closed_lists(), switches, verb, after, verdicts, tokens.size());
    EXPECT_EQ(clause.anchor, std::optional<std::size_t>(0));
    EXPECT_EQ(clause.clause_kind, 0);
    std::vector<std::string> out;
    for (std::size_t i = 1; i < verdicts.size(); ++i) {
        const auto& v = verdicts[i];
        if (v.role)
            out.push_back(std::string(role_name(*v.role)) + (v.bases.empty() ? "" : ":" + v.bases.front().debug()));
        else if (!v.reason)
            out.push_back("-");
        else if (v.reason->kind == Reason::Kind::Abstain)
            out.push_back(std::string(abstain_name(v.reason->code)));
        else
            out.push_back(v.reason->debug());
    }
    return out;
}

TEST(VerbClause, WhoseSubjectTheVerbCarriesOrLeavesOpen)
{
    const RoleToken book = token("الْكِتَابَ", {nominal(PosClass::Noun, "masculine")}, true);
    const RoleToken girl = token("الْبِنْتُ", {nominal(PosClass::Noun, "feminine")}, true);
    struct Case {
        const char* what;
        std::vector<RoleToken> tokens;
        std::vector<std::string> verdicts;
    };
    const Case cases[] = {
        // كَتَبْتُ الْكِتَابَ ...: the subject is the suffix, the noun the object, a second nominal too far.
        {"first person", {token("ضَرَبْتُ", {verb_reading("1", "", "active", "ت")}), book, girl}, {"MafulBihi:AttachedPronoun", "LongDistance"}},
        // With an object pronoun on the verb the noun after it cannot be its object.
        {"object pronoun", {token("ضَرَبْتُهُ", {verb_reading("1", "", "active", "ت", "ه")}), book}, {"A5"}},
        // A passive verb's deputy subject; an indefinite time noun may be an adverbial instead.
        {"passive", {token("ضُرِبَ", {verb_reading("3", "masculine", "passive")}), book}, {"NaibFail:Position"}},
        {"passive time noun",
         {token("ضُرِبَ", {verb_reading("3", "masculine", "passive")}), token("يَوْمًا", {nominal(PosClass::Noun, "masculine", "يَوْم")}, false, true)},
         {"A20"}},
        // A feminine verb, a feminine and a masculine nominal without marks: the feminine one is the subject.
        {"gender cue",
         {token("ضَرَبَتْ", {verb_reading("3", "feminine", "active", "ت")}), token("البنت", {nominal(PosClass::Noun, "feminine")}, true),
          token("الولد", {nominal(PosClass::Noun, "masculine")}, true)},
         {"Fail:GenderAgreement", "MafulBihi:GenderAgreement"}},
        // A verb token with a noun reading as well: nothing after it can be read.
        {"no verb summary", {token("ضَرَبَ", {verb_reading("3", "masculine", "active"), nominal(PosClass::Noun, "masculine")}), book}, {"A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.tokens), c.verdicts);
    }
}

TEST(VerbClause, ConstructStateGuard)
{
    // ضَرَبَ غُلَامُ خَالِدَ: the damma and the fatha read as subject and object, but a bare fatha
    // right after a noun that may be a first term may be a diptote's genitive ("Khalid's servant").
    const std::vector<RoleToken> tokens{token("ضَرَبَ", {verb_reading("3", "masculine", "active")}),
                                        token("غُلَامُ", {nominal(PosClass::Noun, "masculine")}),
                                        token("خَالِدَ", {nominal(PosClass::ProperNoun, "masculine")})};
    EXPECT_EQ(run(tokens), (std::vector<std::string>{"Fail:OrderAndMarks", "A42"}));
    EXPECT_TRUE(construct_state_risk(tokens, 1, 2, RoleSwitches{}));
    RoleSwitches off;
    off.construct_guard = false;
    EXPECT_EQ(run(tokens, off), (std::vector<std::string>{"Fail:OrderAndMarks", "MafulBihi:OrderAndMarks"}));
    EXPECT_FALSE(construct_state_risk(tokens, 1, 2, off));
    EXPECT_EQ(mark_case_no_kasra(tokens, 1), Case::Nominative);
    EXPECT_EQ(mark_case_no_kasra(tokens, 2), Case::Accusative);
}

}
}
