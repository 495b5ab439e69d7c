// Rule evaluation: the connectives and actions over a scripted host, and whole rules applied to
// real sentences through the roles host and the pack host.
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/rules/evaluate.h"
#include "engines/engine-orq/rules/hosts.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace calvera::orq::rules {
namespace {

using text::Truth;

// Answers each call by its name and records what it was asked.
class ScriptedHost final : public RuleHost {
public:
    // Answers are keyed by call name alone, so arguments are ignored and two calls with the same
    // name get the same truth. A name that is not listed answers Unknown.
    std::map<std::string, Truth> answers;
    // The one answer given to each action that reaches the host, whatever its name.
    Truth require = Truth::Unknown;
    // Mutable because call and action are const in the host interface, yet the tests need to see
    // which questions were put and in what order.
    mutable std::vector<std::string> asked;

    PredicateOutcome call(const RuleCall& c) const override
    {
        asked.push_back(c.name);
        const auto it = answers.find(c.name);
        return {it == answers.end() ? Truth::Unknown : it->second, "host says " + c.name};
    }
    PredicateOutcome action(const RuleCall& a) const override
    {
        asked.push_back(a.name);
        return {require, "host checked " + a.name};
    }
};

// Parses one condition. A parse error is recorded as a test failure and an empty call is returned,
// since the fatal ASSERT macros cannot be used in a function that returns a value.
RuleCall condition(std::string_view text)
{
    auto parsed = parse_rule_expression(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().display());
    return parsed ? *parsed : RuleCall{};
}

// Same approach as condition, but for a list of actions separated by semicolons; on an error the
// list is empty.
std::vector<RuleCall> actions(std::string_view text)
{
    auto parsed = parse_rule_actions(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().display());
    return parsed ? *parsed : std::vector<RuleCall>{};
}

// Reduces trace entries to their call texts, so that a table can state the expected trace without
// repeating reasons and spans.
std::vector<std::string> texts(const std::vector<TraceEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.call_text);
    return out;
}

TEST(RuleEvaluation, ConnectivesInThreeValuedLogic)
{
    struct Case {
        const char* text;
        std::map<std::string, Truth> answers;
        Truth truth;
        // The calls expected in the trace, which are those that settled the result. A failing all
        // lists the failing call, an undecided one lists the undecided call, and one that holds
        // lists all its arguments; any works the other way round.
        std::vector<std::string> entries;
    };
    // A later argument can outweigh an earlier undecided one: Holds, Unknown, Fails under all
    // gives Fails, with clause-start() as the only entry. Evaluation therefore cannot stop at the
    // first Unknown. Negation swaps Holds and Fails, leaves Unknown alone and does not appear in
    // the trace itself.
    const Case cases[] = {
        {"not(pos(w0,noun))", {{"pos", Truth::Unknown}}, Truth::Unknown, {"pos(w0,noun)"}},
        {"not(pos(w0,noun))", {{"pos", Truth::Holds}}, Truth::Fails, {"pos(w0,noun)"}},
        {"not(not(pos(w0,noun)))", {{"pos", Truth::Fails}}, Truth::Fails, {"pos(w0,noun)"}},
        {"all(known-word(),case-marked(),clause-start())",
         {{"known-word", Truth::Holds}, {"case-marked", Truth::Unknown}, {"clause-start", Truth::Fails}},
         Truth::Fails,
         {"clause-start()"}},
        {"all(known-word(),case-marked(),clause-start())",
         {{"known-word", Truth::Holds}, {"case-marked", Truth::Unknown}, {"clause-start", Truth::Holds}},
         Truth::Unknown,
         {"case-marked()"}},
        {"all(known-word(),case-marked(),clause-start())",
         {{"known-word", Truth::Holds}, {"case-marked", Truth::Holds}, {"clause-start", Truth::Holds}},
         Truth::Holds,
         {"known-word()", "case-marked()", "clause-start()"}},
        {"any(known-word(),case-marked())", {{"known-word", Truth::Fails}, {"case-marked", Truth::Holds}}, Truth::Holds, {"case-marked()"}},
        {"any(known-word(),case-marked())", {{"known-word", Truth::Fails}, {"case-marked", Truth::Fails}}, Truth::Fails,
         {"known-word()", "case-marked()"}},
        {"any(known-word(),case-marked())", {{"known-word", Truth::Unknown}, {"case-marked", Truth::Fails}}, Truth::Unknown,
         {"known-word()"}},
        {"all(any(known-word(),case-marked()),not(clause-start()))",
         {{"known-word", Truth::Fails}, {"case-marked", Truth::Holds}, {"clause-start", Truth::Fails}},
         Truth::Holds,
         {"case-marked()", "clause-start()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedHost host;
        host.answers = c.answers;
        const ConditionResult r = evaluate_condition(condition(c.text), host);
        EXPECT_EQ(r.truth, c.truth);
        EXPECT_EQ(texts(r.entries), c.entries);
        // Without the trace the truth is the same, though nothing records which argument was undecided.
        const ConditionResult bare = evaluate_condition(condition(c.text), host, CallTexts::Left);
        EXPECT_EQ(bare.truth, c.truth);
        EXPECT_TRUE(bare.entries.empty());
    }
}

TEST(RuleEvaluation, TraceEntriesCarryTheHostsReasonAndTheSpan)
{
    ScriptedHost host;
    host.answers["pos"] = Truth::Holds;
    const ConditionResult r = evaluate_condition(condition("not(pos(w-1,verb))"), host);
    ASSERT_EQ(r.entries.size(), 1u);
    // The span is a half-open range in the condition text: "not(" takes 4 characters and the call
    // 13, giving 4 to 17. The entry keeps the host's own answer, Holds, although the surrounding
    // not makes the condition fail.
    EXPECT_EQ(r.entries[0], (TraceEntry{"pos(w-1,verb)", "host says pos", 4, 17, Truth::Holds}));
}

TEST(RuleEvaluation, ActionsDecideWhetherTheRuleFires)
{
    struct Case {
        const char* name;
        Truth cond;
        const char* actions;
        // The host's answer has the sense of a violation: Holds means the requirement is broken
        // and the rule fires, Fails means the word already meets it.
        Truth require;
        Truth truth;
        // The names the host was asked after the condition, which shows whether a requirement was
        // really looked up or was skipped by an earlier action.
        std::vector<std::string> asked_after_condition;
        // No value means the condition did not hold and the actions were not run. An empty list
        // means they ran but left no entry, as with a spelling action or skip-word.
        std::optional<std::vector<std::string>> action_entries;
        // Counts the requirements answered by the host. Flags and suggestions leave it at 0 even
        // when they make the rule fire.
        std::size_t effects;
    };
    // Order matters in these lists. A flag followed by stop fires without the requirement being
    // asked, and once a requirement has been checked its answer decides: the suggestion after it
    // leaves no entry, and a kept requirement does not fire even though a suggestion alone would.
    const Case cases[] = {
        {"a failing condition runs no action", Truth::Fails, "require(w0,case,genitive)", Truth::Holds, Truth::Fails, {}, std::nullopt, 0},
        {"an undecided condition runs no action", Truth::Unknown, "flag(\"x\")", Truth::Holds, Truth::Unknown, {}, std::nullopt, 0},
        {"flag then stop never asks about require", Truth::Holds, "flag(\"case\");stop();require(w0,case,genitive)", Truth::Fails,
         Truth::Holds, {}, std::vector<std::string>{"flag(\"case\")"}, 0},
        {"a violated requirement fires and drops the suggestion", Truth::Holds,
         "require(w0,case,genitive); suggest(w0,\"case\",\"genitive\")", Truth::Holds, Truth::Holds, {"require"},
         std::vector<std::string>{"require(w0,case,genitive)"}, 1},
        {"a kept requirement does not fire", Truth::Holds, "require(w0,case,genitive);suggest(w0,\"case\",\"genitive\")", Truth::Fails,
         Truth::Fails, {"require"}, std::vector<std::string>{"require(w0,case,genitive)"}, 1},
        {"an undecided requirement is undecided", Truth::Holds, "require(w0,case,genitive)", Truth::Unknown, Truth::Unknown, {"require"},
         std::vector<std::string>{"require(w0,case,genitive)"}, 1},
        {"a suggestion alone fires", Truth::Holds, "suggest(w0,\"case\",\"genitive\")", Truth::Unknown, Truth::Holds, {},
         std::vector<std::string>{"suggest(w0,\"case\",\"genitive\")"}, 0},
        {"a spelling action alone does not fire", Truth::Holds, "add-mark(@last,fatha)", Truth::Unknown, Truth::Fails, {},
         std::vector<std::string>{}, 0},
        {"skip-word ends the walk", Truth::Holds, "skip-word();suggest(w0,\"a\",\"b\")", Truth::Unknown, Truth::Fails, {},
         std::vector<std::string>{}, 0},
        {"require-form goes to the host", Truth::Holds, "require-form(w0,\"faa'il\")", Truth::Holds, Truth::Holds, {"require-form"},
         std::vector<std::string>{"require-form(w0,\"faa'il\")"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        host.answers["known-word"] = c.cond;
        host.require = c.require;
        const RuleOutcome o = apply_rule("R1", condition("known-word()"), actions(c.actions), host);
        EXPECT_EQ(o.id, "R1");
        EXPECT_EQ(o.truth, c.truth);
        EXPECT_EQ(o.fired, c.truth == Truth::Holds);
        // Skipping one element relies on the condition being the single call known-word(), which
        // is asked first. A condition with more calls would need a different offset.
        EXPECT_EQ(std::vector<std::string>(host.asked.begin() + 1, host.asked.end()), c.asked_after_condition);
        EXPECT_EQ(o.actions.has_value(), c.action_entries.has_value());
        // The presence of both values was compared just above without stopping the test, so they
        // must be checked again before they are dereferenced.
        if (o.actions && c.action_entries) {
            EXPECT_EQ(texts(*o.actions), *c.action_entries);
        }
        EXPECT_EQ(o.effects.size(), c.effects);
    }
}

TEST(RuleEvaluation, FlagAndSuggestEntriesHaveFixedReasons)
{
    ScriptedHost host;
    host.answers["known-word"] = Truth::Holds;
    const RuleOutcome o = apply_rule("R2", condition("known-word()"), actions("suggest(w0,\"a\",\"b\");flag(\"x\")"), host);
    ASSERT_TRUE(o.actions.has_value());
    ASSERT_EQ(o.actions->size(), 2u);
    EXPECT_EQ((*o.actions)[0].reason, "suggestion payload");
    EXPECT_EQ((*o.actions)[1].reason, "explicit flag action");
    // The offset counts within the action text: the suggest call takes 19 characters and the
    // semicolon one more, so flag begins at 20. Unlike after a requirement, both actions leave an
    // entry here.
    EXPECT_EQ((*o.actions)[1].start, 20u);
    EXPECT_TRUE(o.fired);
}

// ---- whole rules on real sentences ----

struct Sentence {
    roles::RoleAnalysis analysis;
};

// Runs the full path from raw sentence to roles, with the same default switches for the readings
// and for the assignment. The lattice tokens are destroyed on return, so the analysis handed back
// must not refer to them.
roles::RoleAnalysis analyse(std::string_view sentence)
{
    const auto switches = provider::default_rule_switches();
    std::vector<roles::LatticeToken> tokens;
    for (const auto& word : roles::sentence_tokens(sentence))
        tokens.push_back(roles::lattice_token(testing_support::seed_pack(), testing_support::seed_valence(), word, switches));
    const roles::LatticeView view(tokens);
    return roles::assign_roles(view, testing_support::closed_lists(), switches);
}

// A rule as plain text. It is parsed each time apply_everywhere runs, so a mistake in a rule shows
// up as a failure in the tests that use it.
struct RuleText {
    const char* id;
    const char* condition;
    const char* actions;
};

// Applies the rule at every word; "+" where it fires, "-" where it does not, "?" where it is undecided.
std::string apply_everywhere(const RuleText& rule, std::string_view sentence, std::vector<std::string>* reasons = nullptr)
{
    const roles::RoleAnalysis a = analyse(sentence);
    const auto switches = provider::default_rule_switches();
    // The rule is parsed once and the sentence analysed once; only the two hosts and the
    // evaluation are repeated for each word.
    const RuleCall cond = condition(rule.condition);
    const std::vector<RuleCall> acts = actions(rule.actions);
    std::string out;
    // Cleared first so that a test can pass the same vector to several calls and still index it by
    // word.
    if (reasons)
        reasons->clear();
    for (std::size_t i = 0; i < a.tokens.size(); ++i) {
        // The roles host wraps the pack host and passes on what it does not answer from the roles.
        // Both get the same index, so w0 means the same word whichever of them replies, and the
        // pack host must be declared first to outlive its wrapper.
        const PackHost pack(SentenceContext{a, switches, i});
        const RolesHost host(a, pack, i);
        const RuleOutcome o = apply_rule(rule.id, cond, acts, host);
        out += o.truth == Truth::Holds ? '+' : o.truth == Truth::Fails ? '-' : '?';
        // Joins the condition trace and the checked requirements into one string per word. Flag
        // and suggest entries are not included, and each entry ends with a space, which the
        // expected strings have to repeat.
        if (reasons) {
            std::string r;
            for (const auto& e : o.condition.entries)
                r += e.call_text + "=" + std::string(text::truth_name(e.truth)) + " [" + e.reason + "] ";
            for (const auto& e : o.effects)
                r += "effect " + e.call_text + "=" + std::string(text::truth_name(e.truth)) + " [" + e.reason + "] ";
            reasons->push_back(r);
        }
    }
    return out;
}

// The rule fires at the subject, not at the verb, and only where the verb stands directly before
// it. An undecided role leaves the whole condition undecided unless another part already fails.
constexpr RuleText kAgreement{"agreement", "all(pos(w-1,verb),role(w0,subject),not(agrees-vso(w-1,w0)))", "flag(\"verb and subject disagree\")"};
// The condition finds the governed noun, and the requirement then compares its case. A correct
// noun thus passes the condition and still gives "-".
constexpr RuleText kGenitive{"genitive", "governed-by(w0,\"prep-simple\")", "require(w0,case,genitive)"};
// Fires at the counted noun, with the numeral directly before it; both ends of the range, 3 and
// 10, are meant to count.
constexpr RuleText kPolarity{"polarity", "all(numeral-range(w-1,3,10),pos(w0,noun),not(gender-polarity(w-1,w0)))", "flag(\"polarity\")"};
// The word must be a proven indefinite accusative before its tanwin is judged, and diptotes are
// excluded because they do not take tanwin.
constexpr RuleText kTanwin{"tanwin",
                           "all(feat(w0,case,accusative),feat(w0,state,indefinite),not(feat(w0,declension,diptote)),tanwin-fatha-misplaced(w0))",
                           "flag(\"tanwin\")"};

TEST(RuleOnSentences, VerbSubjectAgreement)
{
    struct Case {
        const char* sentence;
        const char* fired;
    };
    const Case cases[] = {
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", "---"},
        {"كَتَبَتْ فَاطِمَةُ الرِّسَالَةَ", "---"},
        {"قَرَأَ الطَّالِبُ كِتَابًا", "---"},
        {"جَلَسَ الطُّلَّابُ", "--"},  // a broken plural allows a singular verb
        // The error: a feminine verb before a masculine subject, a masculine verb before a feminine one.
        {"كَتَبَتْ الطَّالِبُ الدَّرْسَ", "-+-"},
        {"كَتَبَ فَاطِمَةُ الرِّسَالَةَ", "-+-"},
        // A plural-suffix verb before its noun: the role analysis abstains (A18), so the rule does too.
        {"كَتَبُوا الطُّلَّابُ", "-?"},
        // A garden path (ذَهَبَ as "went" or "gold"): nothing is decided.
        {"ذَهَبَ الْوَلَدُ إِلَى الْمَدْرَسَةِ", "?\?--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(apply_everywhere(kAgreement, c.sentence), c.fired);
    }
    // The second run is made for its reasons alone; its result string is already checked in the
    // table, so it is discarded.
    std::vector<std::string> why;
    (void)apply_everywhere(kAgreement, "كَتَبَتْ الطَّالِبُ الدَّرْسَ", &why);
    // All three parts appear because the condition holds. The agreement call reads Fails although
    // the rule fires, since the trace records the call inside the not and not the negated result.
    EXPECT_EQ(why[1], "pos(w-1,verb)=Holds [unanimous compatible pack rows] role(w0,subject)=Holds [roles: Certain role Fail by [OrderAndMarks]] "
                      "agrees-vso(w-1,w0)=Fails [roles: verb number or gender contradicts the subject (R20)] ");
}

TEST(RuleOnSentences, GenitiveAfterAPreposition)
{
    std::vector<std::string> why;
    // Correct: the noun after the preposition carries its kasra, and the requirement holds.
    EXPECT_EQ(apply_everywhere(kGenitive, "خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ", &why), "----");
    // Here Fails is the good outcome: the condition held, the requirement was checked, and no
    // violation was found.
    EXPECT_EQ(why[3], "governed-by(w0,\"prep-simple\")=Holds [roles: Certain governor of kind Jarr] "
                      "effect require(w0,case,genitive)=Fails [present unanimous pack value is compared with the requirement] ");
    EXPECT_EQ(why[0], "governed-by(w0,\"prep-simple\")=Fails [roles: a verb is not governed by jarr] ");
    // The words with no role certificate go to the pack host, which looks at the word before them.
    EXPECT_EQ(why[1], "governed-by(w0,\"prep-simple\")=Fails [the immediately preceding word is attested and is not a closed-list governor] ");
    EXPECT_EQ(apply_everywhere(kGenitive, "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةِ الْكَبِيرَةِ", &why), "-----");
    // The adjective agrees with a governed head: the preposition governs the head, not the adjective.
    EXPECT_EQ(why[4], "governed-by(w0,\"prep-simple\")=Fails [roles: agreeing adjective or annexed noun of a governed head] ");
}

TEST(RuleOnSentences, NumeralGenderPolarity)
{
    std::vector<std::string> why;
    // Three to ten take the gender opposite to the counted noun's singular: كِتَاب is masculine.
    EXPECT_EQ(apply_everywhere(kPolarity, "قَرَأْتُ ثَلَاثَةَ كُتُبٍ", &why), "---");
    // Only this call is listed because it alone makes the condition fail: the polarity is right,
    // so its negation is false.
    EXPECT_EQ(why[2], "gender-polarity(w-1,w0)=Holds [numeral list gender against the pack singular gender] ");
    // The numeral without its feminine ending no longer has the gender opposite to the masculine
    // singular, so the rule fires at the counted noun, word 2.
    EXPECT_EQ(apply_everywhere(kPolarity, "قَرَأْتُ ثَلَاثَ كُتُبٍ", &why), "--+");
    EXPECT_EQ(why[2], "numeral-range(w-1,3,10)=Holds [numeral list or digit value] pos(w0,noun)=Holds [every selected reading is nominal] "
                      "gender-polarity(w-1,w0)=Fails [numeral list gender against the pack singular gender] ");
    EXPECT_EQ(apply_everywhere(kPolarity, "كَتَبَ الطَّالِبُ الدَّرْسَ", &why), "---");
    // The word before the subject is a verb and known not to be a numeral, so the condition fails
    // outright instead of staying undecided.
    EXPECT_EQ(why[1], "numeral-range(w-1,3,10)=Fails [every compatible pack reading is not a numeral] ");
}

TEST(RuleOnSentences, TanwinFathaAndItsAlif)
{
    std::vector<std::string> why;
    EXPECT_EQ(apply_everywhere(kTanwin, "قَرَأَ الطَّالِبُ كِتَابًا", &why), "---");
    // The word is an indefinite accusative, but its alif stands after the tanwin as it should, so
    // this last part decides against a finding.
    EXPECT_EQ(why[2], "tanwin-fatha-misplaced(w0)=Fails [support alif after the tanwin letter] ");
    // A word ending in ta marbuta takes tanwin fatha without an alif, so the missing alif must not
    // be flagged.
    EXPECT_EQ(apply_everywhere(kTanwin, "زَارَ الطَّالِبُ مَدْرَسَةً", &why), "---");
    // Without its alif the word is not a pack spelling, and a leading ك may be a proclitic: undecided, not flagged.
    EXPECT_EQ(apply_everywhere(kTanwin, "قَرَأَ الطَّالِبُ كِتَابً", &why), "--?");
    // The first 37 characters run up to and including the code A29. The rest of the reason is left
    // out of the comparison, so its wording may change without breaking this test.
    EXPECT_EQ(why[2].substr(0, 37), "feat(w0,case,accusative)=Unknown [A29");
}

}
}

namespace calvera::orq::rules {
namespace {

TEST(RuleOnSentences, MoodAfterJussiveAndSubjunctiveParticles)
{
    // Both rules differ only in the particle list and the mood required. The lists are asked for
    // by the class names jus and sub, the same names under which the closed lists hold them.
    const RuleText jussive{"jussive", "governed-by(w0,\"jus\")", "require(w0,mood,jussive)"};
    const RuleText subjunctive{"subjunctive", "governed-by(w0,\"sub\")", "require(w0,mood,subjunctive)"};
    std::vector<std::string> why;
    // The first word has nothing before it that could govern it: undecided, not false.
    EXPECT_EQ(apply_everywhere(jussive, "لَمْ يَكْتُبْ الطَّالِبُ", &why), "?--");
    // The reason has no "roles:" prefix because the answer comes from the wrapped pack host, which
    // looks at the word just before the verb. The effect then fails, meaning that the verb already
    // has its jussive ending.
    EXPECT_EQ(why[1], "governed-by(w0,\"jus\")=Holds [unique immediate closed-list governor] "
                      "effect require(w0,mood,jussive)=Fails [present unanimous pack value is compared with the requirement] ");
    // The error: the indicative damma after lam.
    EXPECT_EQ(apply_everywhere(jussive, "لَمْ يَكْتُبُ الطَّالِبُ", &why), "?+-");
    // The fatha is the ending this particle calls for, so the requirement is kept; the damma in
    // the next line breaks it, and the rule fires at the verb.
    EXPECT_EQ(apply_everywhere(subjunctive, "لَنْ يَذْهَبَ الْوَلَدُ", &why), "?--");
    EXPECT_EQ(apply_everywhere(subjunctive, "لَنْ يَذْهَبُ الْوَلَدُ", &why), "?+-");
    // Unvowelled, the verb's ending is not written: the requirement has nothing to object to.
    EXPECT_EQ(apply_everywhere(jussive, "لَمْ يكتب الطالب", &why), "?--");
    // The governor is still found, so it is the requirement that declines: a missing ending counts
    // as Fails and not as Unknown, which is why the verb shows "-" instead of "?".
    EXPECT_EQ(why[1], "governed-by(w0,\"jus\")=Holds [unique immediate closed-list governor] "
                      "effect require(w0,mood,jussive)=Fails [required ending is absent, not a violation] ");
}

}
}


namespace calvera::orq::rules {
namespace {

// The sentences of the role tables are correct Modern Standard Arabic: no rule may fire on them.
TEST(RuleOnSentences, NoFindingOnCorrectSentences)
{
    // Sentences added here must be correct in the eyes of all six rules, since each one is run
    // against every rule. A few leave words unvowelled on purpose of the check: missing marks must
    // not lead to a finding either.
    const char* sentences[] = {
        "كَتَبَ الطَّالِبُ الدَّرْسَ",
        "فَتَحَ الْوَلَدُ الْبَابَ",
        "شَرِبَ الطِّفْلُ الْمَاءَ",
        "قَرَأَ الْمُعَلِّمُ الْكِتَابَ",
        "سَأَلَ الطَّالِبُ الْمُعَلِّمَ",
        "شَاهَدَ الْوَلَدُ الْبَحْرَ",
        "تَعَلَّمَ الطَّالِبُ الدَّرْسَ",
        "أَكْرَمَ الرَّجُلُ الضَّيْفَ",
        "ضَرَبَ زَيْدٌ خَالِدًا",
        "كَتَبَتْ فَاطِمَةُ الرِّسَالَةَ",
        "يَكْتُبُ الطَّالِبُ الدَّرْسَ",
        "تَشْرَبُ الْبِنْتُ الْمَاءَ",
        "جَلَسَ الطَّالِبُ",
        "نَامَ الطِّفْلُ",
        "اِنْكَسَرَ الْقَلَمُ",
        "حَضَرَ الْمُعَلِّمُونَ",
        "كَتَبْتُ الرِّسَالَةَ",
        "فَهِمْنَا الدَّرْسَ",
        "فَتَحَ الْوَلَدُ الباب",
        "شَاهَدَتْ البنت الولد",
        "خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ",
        "خَرَجَ خَالِدٌ إِلَى الْمَدْرَسَةِ",
        "مَشَى مُحَمَّدٌ إِلَى الْمَسْجِدِ",
        "خَرَجَ الرَّجُلُ مِنَ الْبَيْتِ الْكَبِيرِ",
        "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةِ الْكَبِيرَةِ",
        "كَتَبَ الطَّالِبُ الْمُجْتَهِدُ الدَّرْسَ",
        "كَتَبَ الطَّالِبُ الدَّرْسَ الْجَدِيدَ",
        "كَتَبَ الطَّالِبُ بِالْقَلَمِ",
        "الْوَلَدُ فِي الْبَيْتِ",
        "الطَّالِبُ فِي الْمَدْرَسَةِ الْجَدِيدَةِ",
        "فِي الْبَيْتِ رَجُلٌ",
        "فِي الْحَدِيقَةِ زَهْرَةٌ جَمِيلَةٌ",
        "الطَّالِبُ مُجْتَهِدٌ",
        "الْبَيْتُ كَبِيرٌ",
        "الشَّمْسُ جَمِيلَةٌ",
        "الْكِتَابُ مُفِيدٌ",
        "الْمَدِينَةُ كَبِيرَةٌ",
        "زَيْدٌ طَالِبٌ",
        "أَنَا طَالِبٌ",
        "هُوَ مُعَلِّمٌ",
        "هَذَا كِتَابٌ",
        "الْجَوُّ صَافٍ",
        "الْمُعَلِّمُونَ مُجْتَهِدُونَ",
        "الطَّرِيقُ طَوِيلٌ",
        "كِتَابُ الطَّالِبِ جَدِيدٌ",
        "بَابُ الْبَيْتِ كَبِيرٌ",
        "قَرَأَ الطَّالِبُ كِتَابَ الْمُعَلِّمِ",
        "فَتَحَ الْوَلَدُ بَابَ الْبَيْتِ",
        "مَشَى الطِّفْلُ إِلَى بَيْتِ الْمُعَلِّمِ",
        "بَابُ بَيْتِ الْمُعَلِّمِ كَبِيرٌ",
        "كِتَابُ الطَّالِبِ الْجَدِيدُ مُفِيدٌ",
        "إِنَّ الطَّالِبَ مُجْتَهِدٌ",
        "إِنَّ الْعِلْمَ مُفِيدٌ",
        "لَعَلَّ الْجَوَّ جَمِيلٌ",
        "كَأَنَّ الْوَلَدَ رَجُلٌ",
        "لَيْتَ الطَّالِبَ نَاجِحٌ",
        "لَكِنَّ الْبَيْتَ صَغِيرٌ",
        "إِنَّ فِي الْبَيْتِ رَجُلًا",
        "إِنَّ الطَّالِبَ فِي الْمَدْرَسَةِ",
        "إِنَّ كِتَابَ الطَّالِبِ جَدِيدٌ",
        "إِنَّ الطَّالِبَ الْمُجْتَهِدَ نَاجِحٌ",
        "كَانَ الْجَوُّ جَمِيلًا",
        "أَصْبَحَ الْوَلَدُ رَجُلًا",
        "صَارَ الطِّفْلُ كَبِيرًا",
        "لَيْسَ الْبَيْتُ كَبِيرًا",
        "كَانَ الطَّالِبُ فِي الْمَدْرَسَةِ",
        "كَانَ بَابُ الْبَيْتِ كَبِيرًا",
        "كَانَ الطَّالِبُ الْمُجْتَهِدُ نَاجِحًا",
        "حَضَرَ ثَلَاثَةُ رِجَالٍ",
        "فِي الْفَصْلِ خَمْسَةُ طُلَّابٍ",
        "حَضَرَ عَشَرَةُ طُلَّابٍ",
        "قَرَأْتُ خَمْسَةَ كُتُبٍ",
        "يَا زَيْدُ",
        "يَا طَالِبَ الْعِلْمِ",
        "يَا رَجُلُ",
        "الْوَلَدُ صَغِيرٌ",
        "الْبِنْتُ جَمِيلَةٌ",
        "الْمَسْجِدُ قَرِيبٌ",
        "بَابُ الْمَدْرَسَةِ كَبِيرٌ",
        "هَذِهِ مَدْرَسَةٌ",
        "هَذَا الْكِتَابُ جَدِيدٌ",
        "هَذَا الْكِتَابُ مُفِيدٌ",
        "هَذِهِ الْمَدِينَةُ كَبِيرَةٌ",
        "هَذَا الطَّالِبُ مُجْتَهِدٌ",
        "ذَلِكَ الرَّجُلُ مُعَلِّمٌ",
        "هَذِهِ الْمَدِينَةُ الْكَبِيرَةُ جَمِيلَةٌ",
        "هَذَا الْكِتَابُ فِي الْبَيْتِ",
        "هَذَا كِتَابُ الطَّالِبِ",
        "فِي الدَّارِ رَجُلٌ",
        "فِي الْفَصْلِ طَالِبٌ",
        "فِي الدَّارِ الرَّجُلُ",
        "فِي الْبَيْتِ زَيْدٌ",
    };
    // Completes the set with the two mood rules, which are local to the tests that use them and
    // are not shared constants like the other four.
    const RuleText jussive{"jussive", "governed-by(w0,\"jus\")", "require(w0,mood,jussive)"};
    const RuleText subjunctive{"subjunctive", "governed-by(w0,\"sub\")", "require(w0,mood,subjunctive)"};
    for (const char* s : sentences) {
        for (const RuleText* rule : {&kAgreement, &kGenitive, &kPolarity, &kTanwin, &jussive, &subjunctive}) {
            // The assertion compares only a position in the result string, so the rule and the
            // sentence have to be added to the failure message by hand.
            SCOPED_TRACE(std::string(rule->id) + ": " + s);
            // Only a "+" counts as a failure. An undecided "?" is accepted, because abstaining on
            // a correct sentence is no false finding.
            EXPECT_EQ(apply_everywhere(*rule, s).find('+'), std::string::npos);
        }
    }
}

}
}

namespace calvera::orq::rules {
namespace {

// The counterpart of the test on correct sentences: without it, a rule that never fired would
// pass. The full string is compared, so the finding must fall on the right word and nowhere else.
TEST(RuleOnSentences, ErrorsAreFound)
{
    const RuleText jussive{"jussive", "governed-by(w0,\"jus\")", "require(w0,mood,jussive)"};
    struct Case {
        // A pointer lets the table mix the shared constants with the local jussive rule, which
        // must therefore be declared before the table and outlive it.
        const RuleText* rule;
        const char* sentence;
        const char* fired;
    };
    // Each sentence carries one wrong form. In the fourth, the noun after the preposition ends in
    // damma instead of kasra, so "---+" puts the finding on word 3; in the last, "?" stands for
    // the particle itself, which has no word before it.
    const Case cases[] = {
        {&kAgreement, "جَلَسَتْ الطَّالِبُ", "-+"},
        {&kAgreement, "قَرَأَتْ الْمُعَلِّمُ الْكِتَابَ", "-+-"},
        {&kAgreement, "شَرِبَ الْبِنْتُ الْمَاءَ", "-+-"},
        {&kGenitive, "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ", "---+"},
        {&kGenitive, "خَرَجَ الرَّجُلُ مِنَ الْبَيْتَ", "---+"},
        {&kPolarity, "قَرَأْتُ خَمْسَ كُتُبٍ", "--+"},
        {&kPolarity, "قَرَأْتُ عَشْرَ كُتُبٍ", "--+"},
        {&jussive, "لَمْ يَذْهَبُ الْوَلَدُ", "?+-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule->id) + ": " + c.sentence);
        EXPECT_EQ(apply_everywhere(*c.rule, c.sentence), c.fired);
    }
}

}
}
