// The single-word checks of the rule engine: tanwin placement, the numeral list, the governor
// class and the pack host's direct answers.
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/rules/numerals.h"
#include "engines/engine-orq/rules/tanwin.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::orq::text {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in the namespace
// of PredicateOutcome. With it a failed comparison shows the truth value and the reason instead of
// raw bytes.
inline void PrintTo(const PredicateOutcome& o, std::ostream* os) { *os << truth_name(o.truth) << " \"" << o.reason << "\""; }
}

namespace calvera::orq::rules {
namespace {

using text::PredicateOutcome;
using text::Truth;

// The predicate asks whether the tanwin is misplaced, so Holds marks a spelling error, Fails
// covers correct words and words without tanwin fatha, and Unknown means that the spelling alone
// cannot decide.
TEST(TanwinPlacement, EveryOutcomeOfTheCheck)
{
    struct Case {
        const char* word;
        Truth truth;
        const char* reason;
    };
    // The two errors mirror each other: a missing alif after the ba of kitab, and a surplus alif
    // after ta marbuta. Tanwin typed on the support alif itself is accepted as well as tanwin on
    // the letter before it. Words with a hamza on a ya seat, or with a lone hamza, stay Unknown
    // because the seat settles whether an alif is due.
    const Case cases[] = {
        {"كِتَابًا", Truth::Fails, "support alif after the tanwin letter"},
        {"كِتَابٌ", Truth::Fails, "no explicit tanwin fatha is typed"},
        {"كتاب", Truth::Fails, "no explicit tanwin fatha is typed"},
        {"كِتَابً", Truth::Holds, "tanwin fatha on a letter that needs a support alif"},
        {"مَدْرَسَةًا", Truth::Holds, "support alif after the tanwin letter"},
        {"مَدْرَسَةً", Truth::Fails, "ta marbuta, alif maqsura and hamza on alif take the tanwin without an alif"},
        {"مَاءً", Truth::Fails, "line hamza after alif takes the tanwin without an alif"},
        {"جُزْءًا", Truth::Fails, "support alif after the tanwin letter"},
        {"اً", Truth::Unknown, "too short to place the support alif"},
        {"ءًا", Truth::Unknown, "too short to place the support alif"},
        {"فَتًى", Truth::Fails, "tanwin before a stem-final alif maqsura is correct"},
        {"فَتىً", Truth::Fails, "ta marbuta, alif maqsura and hamza on alif take the tanwin without an alif"},
        {"كِتـَـابًا", Truth::Fails, "support alif after the tanwin letter"},  // tatweel changes nothing
        {"\u064Bكِتَابً", Truth::Holds, "tanwin fatha on a letter that needs a support alif"},  // a mark before the first letter is dropped
        {"كِتَابًاً", Truth::Unknown, "two adjacent cells carry a tanwin fatha"},
        {"كِتَاباً", Truth::Fails, "support alif carries the tanwin"},
        {"كًتَاب", Truth::Unknown, "the tanwin fatha is not in the final two cells"},
        {"كِتَاًبَ", Truth::Unknown, "tanwin fatha is not final and no support alif follows it"},
        {"شَيْءًا", Truth::Fails, "support alif after the tanwin letter"},
        {"سَمَاءً", Truth::Fails, "line hamza after alif takes the tanwin without an alif"},
        {"مَبْدَأً", Truth::Fails, "ta marbuta, alif maqsura and hamza on alif take the tanwin without an alif"},
        {"شَاطِئً", Truth::Unknown, "hamza seat decides the alif and belongs to the hamza rule"},
        {"ءً", Truth::Unknown, "hamza seat decides the alif and belongs to the hamza rule"},
        {"book", Truth::Unknown, "tanwin placement needs an Arabic word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Both parts of the outcome are compared. Many rows share a truth value, so the reason is
        // what shows that the intended branch answered.
        EXPECT_EQ(tanwin_fatha_misplaced(c.word), (PredicateOutcome{c.truth, c.reason}));
    }
}

// Some endings serve two cases: kasratan is both genitive and accusative in a sound feminine
// plural, and both nominative and genitive in a manqus noun. For those the function returns an
// explanation, and the typed mark must not be taken as proof of a case.
TEST(TanwinPlacement, TypedTanwinThatCannotProveACase)
{
    struct Case {
        const char* word;
        std::vector<std::string> declensions;
        // The expected explanation. An empty optional means there is no reason to abstain, which
        // includes words that carry no tanwin.
        std::optional<std::string_view> text;
    };
    // Spelling and declension can each trigger the abstention. The first word ends like a sound
    // feminine plural and abstains although it is labelled triptote; bayt abstains when the label
    // says sound-f-plural and not when it says triptote. Removing the final alif from kitaban
    // likewise removes the weak-final doubt.
    const Case cases[] = {
        {"مُعَلِّمَاتٍ", {"triptote"}, kSharedKasratan},
        {"قَاضٍ", {"manqus"}, kSharedKasratan},
        {"بَيْتٍ", {"triptote"}, std::nullopt},
        {"بَيْتٍ", {"sound-f-plural"}, kSharedKasratan},
        {"كِتَابًا", {"triptote"}, kWeakFinalTanwin},  // the final alif may be a maqsur stem letter
        {"كِتَابً", {"triptote"}, std::nullopt},
        {"عَصًا", {"maqsur"}, kWeakFinalTanwin},
        {"كِتَابٌ", {"maqsur", "defective"}, std::nullopt},  // dammatan never abstains
        {"كِتَاب", {"maqsur"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(typed_tanwin_case_abstain(c.word, c.declensions), c.text);
    }
}

// Two numbers guard the built-in list: 69 newlines pin its text and 48 entries pin what survives
// parsing. Editing the list means updating the ones affected. Two-word compounds such as "eleven"
// are dropped, so a lookup of one finds nothing.
TEST(NumeralList, ParsedOnceWithTheCompoundsLeftOut)
{
    const auto& words = number_words();
    EXPECT_EQ(words.size(), 48u);
    EXPECT_EQ(std::count(numeral_list_text().begin(), numeral_list_text().end(), '\n'), 69);
    EXPECT_FALSE(is_listed_number_bare("احد عشر"));
    EXPECT_TRUE(is_listed_number_bare("ثلاثة"));
    EXPECT_TRUE(is_listed_number_bare("اربع"));  // folded alif
}

// Number words are matched despite differing case endings or absent vowels, but a typed vowel that
// contradicts the list rules the word out, and the value is then 0. Digit runs go through a
// separate function with its own result.
TEST(NumeralList, WordAndDigitValues)
{
    struct Case {
        const char* word;
        bool unit;
        std::uint32_t value;
    };
    // Of the values used here, 2, 3 and 8 are units, while 20, 100 and 1000 are not. Both
    // nominative and oblique forms of "two" give 2, and "eight" gives 8 with or without its final
    // ya.
    const Case words[] = {
        {"ثَلَاثَةً", true, 3}, {"ثلاثة", true, 3}, {"عِشْرِينَ", false, 20}, {"ثَمَانٍ", true, 8}, {"ثَمَانِي", true, 8},
        {"اثنا", true, 2},     {"اثني", true, 2}, {"أَلْفٌ", false, 1000}, {"مِائَةٌ", false, 100},
    };
    for (const auto& c : words) {
        SCOPED_TRACE(c.word);
        const auto v = number_word_value(c.word);
        EXPECT_EQ(v.is_unit, c.unit);
        EXPECT_EQ(v.value, c.value);
    }
    // ثمان without marks is both 8 (ثَمَانٍ) and nothing else; a damma on the first letter of ثلاثة contradicts the list.
    EXPECT_EQ(number_word_value("ثُلَاثَة").value, 0u);
    // ASCII, Arabic-Indic and Persian digits are read by value, so a run that mixes the sets still
    // gives 123.
    EXPECT_EQ(digit_run_value("١٢٣")->value, 123u);
    EXPECT_EQ(digit_run_value("12٣")->value, 123u);
    EXPECT_EQ(digit_run_value("۳")->value, 3u);
    // Digits followed by a letter give a result whose truth is Unknown. A word without digits
    // gives no result at all, so callers have to tell the two apart.
    EXPECT_EQ(digit_run_value("12a")->truth, Truth::Unknown);
    EXPECT_EQ(digit_run_value("12a")->reason, "digits mixed with other characters");
    EXPECT_FALSE(digit_run_value("ثلاثة").has_value());
    // Thirty nines exceed the 64-bit range. The value stops at the maximum instead of wrapping
    // round to a small number that could pass a range check.
    EXPECT_EQ(digit_run_value(std::string(30, '9'))->value, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(digit_run_value("7")->gender, 2);
}

// One bad row makes the parser return nothing, so callers don't work with a partly read list. The
// refused inputs are a header lacking a column, a header without rows, a negative value, a row
// lacking a field, and 99999999999, which does not fit 32 bits.
TEST(NumeralList, MalformedListsAreRefusedWhole)
{
    EXPECT_FALSE(parse_number_words("word\tvalue\n").has_value());
    EXPECT_FALSE(parse_number_words("word_vowelized\tvalue\tform_gender\n").has_value());  // empty
    EXPECT_FALSE(parse_number_words("word_vowelized\tvalue\tform_gender\nثَلَاثٌ\t-3\tmasculine\n").has_value());
    EXPECT_FALSE(parse_number_words("word_vowelized\tvalue\tform_gender\nثَلَاثٌ\t3\n").has_value());
    EXPECT_FALSE(parse_number_words("word_vowelized\tvalue\tform_gender\nثَلَاثٌ\t99999999999\tmasculine\n").has_value());
    // Tolerated variations in one input: a byte order mark, CRLF and LF line ends, an explicit
    // plus sign and a blank line. The "eleven" row is valid but is left out as a compound, so one
    // entry remains.
    const auto ok = parse_number_words("\uFEFFword_vowelized\tvalue\tform_gender\r\nثَلَاثٌ\t+3\tmasculine\r\n\r\nأَحَدَ عَشَرَ\t11\tn/a\n");
    ASSERT_TRUE(ok.has_value());
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ((*ok)[0].value, 3u);
    EXPECT_EQ((*ok)[0].form_gender, FormGender::Masculine);
    // The bare form is derived from the vowelized column by removing its marks; the input has no
    // column for it.
    EXPECT_EQ((*ok)[0].bare, "ثلاث");
}

// ---- over sentences ----

roles::RoleAnalysis analyse(std::string_view sentence)
{
    // Tokens and roles are computed with the default switches. Tests that turn a switch off do so
    // in the SentenceContext they build afterwards, so they change the host's answer and not this
    // analysis.
    const auto switches = provider::default_rule_switches();
    std::vector<roles::LatticeToken> tokens;
    for (const auto& word : roles::sentence_tokens(sentence))
        tokens.push_back(roles::lattice_token(testing_support::seed_pack(), testing_support::seed_valence(), word, switches));
    const roles::LatticeView view(tokens);
    return roles::assign_roles(view, testing_support::closed_lists(), switches);
}

// Parses a condition for the host tests. A fatal GoogleTest assertion cannot be used in a function
// that returns a value, so bad text records a failure and gives an empty call. Actions are not
// accepted here; they go through parse_rule_actions.
RuleCall call(std::string_view text)
{
    auto parsed = parse_rule_expression(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : RuleCall{};
}

// Looks up the closed-list group of the token at index and checks the guards that withhold an
// answer when a bare or multi-function particle could be another word.
TEST(GovernorClass, TheClosedListsWithTheirGuards)
{
    struct Case {
        const char* sentence;
        std::size_t index;
        std::optional<std::string> name;
        // True where the governor carries a joined pronoun, as in innahu, so that it governs
        // within its own token.
        bool attached;
    };
    // The guards differ by particle. A vowelized "an" counts before a verb but not before a noun,
    // while "lan" counts before either and even without marks. Unmarked "lam" and "fi" give no
    // class, because their letters can be read in other ways.
    const Case cases[] = {
        {"جَلَسَ الْوَلَدُ فِي الْحَدِيقَةِ", 2, "jarr_particles", false},
        // مِنْ takes a fatha before the article; the list's sukun form still matches.
        {"خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ", 2, "jarr_particles", false},
        {"جلس الولد في الحديقة", 2, std::nullopt, false},  // bare في needs a hint the lattice view never gives
        {"إِنَّ الْعِلْمَ نُورٌ", 0, "inna_sisters", false},
        {"إِنَّهُ كَرِيمٌ", 0, "inna_sisters", true},
        {"لَعَلَّ الْجَوَّ جَمِيلٌ", 0, "inna_sisters", false},
        {"كَانَ الْجَوُّ جَمِيلًا", 0, "kana_sisters", false},
        {"لَمْ يَكْتُبْ", 0, "jazm_particles", false},
        {"لَنْ يَكْتُبَ", 0, "nasb_particles", false},
        {"لَنْ الْوَلَدُ", 0, "nasb_particles", false},  // لن counts before anything
        {"أَنْ يَكْتُبَ", 0, "nasb_particles", false},
        {"أَنْ الْوَلَدُ", 0, std::nullopt, false},
        {"أن يكتب", 0, std::nullopt, false},
        {"حَتَّى الْبَيْتِ", 0, std::nullopt, false},  // multi-function
        {"لم يكتب", 0, std::nullopt, false},
        {"لن يَكْتُبُ", 0, "nasb_particles", false},
    };
    const auto closed = testing_support::closed_lists();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        const auto a = analyse(c.sentence);
        const auto g = roles::governor_class(a.tokens, *closed, c.index);
        EXPECT_EQ(g.has_value(), c.name.has_value());
        // Presence was compared just above. Values are read only when both sides have one, so a
        // mismatch shows up as a failed expectation and not as a read of an empty optional.
        if (g && c.name) {
            EXPECT_EQ(g->name, *c.name);
            EXPECT_EQ(g->attached, c.attached);
        }
    }
}

// Covers the small token helpers that the predicates build on, using a verb, a noun with the
// article, an indefinite noun and a pronoun.
TEST(TokenPredicates, DefinitenessAndMarks)
{
    const auto a = analyse("قَرَأَ الطَّالِبُ كِتَابًا هُوَ");
    // 1 stands for definite, by article or as a pronoun, and 0 for indefinite. Index 9 lies beyond
    // the four tokens and gives 2, so an out-of-range position has an answer of its own and is not
    // taken for indefinite.
    EXPECT_EQ(roles::definiteness(a.tokens, 1), 1);
    EXPECT_EQ(roles::definiteness(a.tokens, 2), 0);
    EXPECT_EQ(roles::definiteness(a.tokens, 3), 1);
    EXPECT_EQ(roles::definiteness(a.tokens, 9), 2);
    EXPECT_EQ(roles::final_single_mark(a.tokens, 1), text::kDamma);
    const auto b = analyse("كتاب كِتَابٌ");
    // An ending without a typed mark gives an empty result, which keeps "nothing typed" apart from
    // any particular vowel.
    EXPECT_EQ(roles::final_single_mark(b.tokens, 0), std::nullopt);
    EXPECT_EQ(roles::final_single_mark(b.tokens, 1), text::kDammatan);
    // The verb is third person masculine, which comes back as person 3 and gender 0. A noun has no
    // verb summary, hence the empty result for token 1.
    const auto v = roles::verb_summary(a.tokens, 0);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->person, 3);
    EXPECT_EQ(v->gender, 0);
    EXPECT_FALSE(roles::verb_summary(a.tokens, 1).has_value());
    EXPECT_EQ(roles::unanimous_feature(a.tokens, 1, roles::gender_text), "Masculine");
}

// Checks one answer or more for many of the host's conditions on a single sentence of verb,
// subject and object. Hosts with different focus words share one analysis.
TEST(PackHost, DirectAnswersAndTheirReasons)
{
    const auto a = analyse("قَرَأَ الطَّالِبُ الْكِتَابَ");
    const auto switches = provider::default_rule_switches();
    // The third field is the focus, the token that w0 refers to: w-1 from at1 is the verb, and w+1
    // is the object. No pack is given here, unlike in the class and governor tests further down.
    const PackHost at0(SentenceContext{a, switches, 0});
    const PackHost at1(SentenceContext{a, switches, 1});
    struct Case {
        const PackHost* host;
        const char* call;
        Truth truth;
        const char* reason;
    };
    // Unknown is kept apart from Fails throughout. From focus 1, w+5 means index 6 in a three-word
    // sentence, so the answer is Unknown. Adjacency ignores the order of its arguments, but a word
    // is not adjacent to itself. Agreement in gender holds for subject and object; adding case
    // makes it fail, since one is nominative and the other accusative, and asking verb and noun
    // for person leaves it open.
    const Case cases[] = {
        {&at1, "word-is(w+5,\"كتاب\")", Truth::Unknown, "word selector outside the available sentence"},
        {&at1, "adjacent(w0,w+5)", Truth::Unknown, "adjacent word selector outside the sentence"},
        {&at1, "adjacent(w0,w0)", Truth::Fails, "token indices"},
        {&at1, "adjacent(w+1,w0)", Truth::Holds, "token indices"},
        {&at1, "agrees(w0,w+1,gender)", Truth::Holds, "all requested pack feature values agree"},
        {&at1, "agrees(w0,w+1,gender,case)", Truth::Fails, "pack feature values differ"},
        {&at1, "agrees(w-1,w0,gender,person)", Truth::Unknown, "one or more agreement features lack unanimous pack values"},
        {&at1, "policy(fc-marks,on)", Truth::Holds, "explicit policy setting"},
        {&at1, "policy(fc-marks,off)", Truth::Fails, "explicit policy setting"},
        {&at1, "policy(no-such-switch,on)", Truth::Unknown, "unknown policy `no-such-switch`"},
        {&at0, "clause-start()", Truth::Holds, "sentence-initial token"},
        {&at1, "clause-start()", Truth::Fails, "previous token is a listed clause marker"},
        {&at1, "numeral-range(w0,3,10)", Truth::Fails, "every compatible pack reading is not a numeral"},
        {&at1, "pos(w-1,verb)", Truth::Holds, "unanimous compatible pack rows"},
        {&at1, "feat(case,nominative)", Truth::Holds, "unanimous compatible pack feature"},
        {&at1, "lemma(w+1,\"كِتَاب\")", Truth::Holds, "unanimous compatible pack rows"},
        {&at1, "known-word()", Truth::Holds, "compatible pack form or reading"},
        {&at1, "case-marked()", Truth::Holds, "typed nominal case-ending mark"},
        {&at0, "case-marked()", Truth::Fails, "non-nominal pack part of speech"},
        {&at0, "mood-marked()", Truth::Unknown, "mood is defined only for a known imperfect verb"},
        {&at1, "word-ends-sukun()", Truth::Fails, "typed final cell"},
        {&at1, "word-starts-wasl()", Truth::Unknown, "an unmarked alif does not prove or refute lexical wasl"},
        {&at1, "word-starts(\"ال\")", Truth::Holds, "typed token cells"},
        {&at1, "group(w-1,\"inna\")", Truth::Fails, "exact vowelized or bare closed-list form"},
        {&at1, "group(w-1,\"nothing\")", Truth::Unknown, "no closed-list mapping for group `nothing`"},
        {&at1, "consonantal(@last)", Truth::Unknown, "provider unavailable: consonantal(@last)"},
        {&at1, "tanwin-fatha-misplaced()", Truth::Fails, "no explicit tanwin fatha is typed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The inner call() is the parsing helper above, the outer one the host's method.
        EXPECT_EQ(c.host->call(call(c.call)), (PredicateOutcome{c.truth, c.reason}));
    }
    // Bounds the rule language cannot write as integers still reach the host from other callers.
    for (const char* bound : {"-3", "+", "", "18446744073709551616"}) {
        SCOPED_TRACE(bound);
        // Built by hand with a valid upper bound of 10, so the lower bound alone causes the
        // refusal. The last value tried is 2 to the power 64, one more than an unsigned 64-bit
        // integer can hold; it must be refused, not wrapped to 0.
        RuleCall range{"numeral-range", {RuleArg{Selector{0, std::nullopt}}, RuleArg{RuleArg::Integer{bound}}, RuleArg{RuleArg::Integer{"10"}}}, 0, 0};
        EXPECT_EQ(at1.call(range), (PredicateOutcome{Truth::Unknown, "numeral-range bounds are not plain integers"}));
    }
}

// Shows what happens when the pack's answer is not enough: a policy may abstain first, a fallback
// may decide from typed marks, or a negative answer may be softened to Unknown. Expected reasons
// identify which of these spoke.
TEST(PackHost, PoliciesThatLeaveTheAnswerOpen)
{
    const auto switches = provider::default_rule_switches();
    const auto now = analyse("جَاءَ الْآنَ");
    EXPECT_EQ(PackHost(SentenceContext{now, switches, 1}).call(call("case-marked()")).reason,
              "A27 non-short-case-ending: fixed or letter/estimated case needs independent analysis");
    // A sound masculine plural shows its case by letters, waw here, and not by a short final
    // vowel, so the question about a case mark stays open.
    const auto plural = analyse("جَاءَ الْمُعَلِّمُونَ");
    EXPECT_EQ(PackHost(SentenceContext{plural, switches, 1}).call(call("case-marked()")).truth, Truth::Unknown);
    // An unknown word starting with a proclitic letter: the policy abstains before the table.
    const auto unknown = analyse("بَرْقَشَ");
    // The first letter is ba, which can also be the joined preposition "bi", so the part of speech
    // of the rest is not settled.
    EXPECT_EQ(PackHost(SentenceContext{unknown, switches, 0}).call(call("pos(noun)")).reason,
              "A29 proclitic-unproven: typed vowel or independent article/segmentation evidence is missing");
    // The fallback decides case-marked for an unknown word from its typed tanwin.
    const auto alif = analyse("رَأَيْتُ زُرْقُمًا");  // a bare final alif may be a stem letter
    // Only the three-character policy code is compared, which leaves the rest of the message free
    // to change.
    EXPECT_EQ(PackHost(SentenceContext{alif, switches, 1}).call(call("case-marked()")).reason.substr(0, 3), "A27");
    const auto tanwin = analyse("جَاءَ زُرْقُمٌ");
    EXPECT_EQ(PackHost(SentenceContext{tanwin, switches, 1}).call(call("case-marked()")),
              (PredicateOutcome{Truth::Holds, "a typed tanwin on a nominal is a case mark"}));
    const auto bare = analyse("رأيت زرقم");
    EXPECT_EQ(PackHost(SentenceContext{bare, switches, 1}).call(call("case-marked()")),
              (PredicateOutcome{Truth::Fails, "no case vowel or tanwin is typed on the ending"}));
    // A False about w-1 becomes Unknown when the focus word may hide a proclitic.
    const auto hidden = analyse("قَرَأَ وَكِتَابُهُمْ");
    EXPECT_EQ(PackHost(SentenceContext{hidden, switches, 1}).call(call("pos(w-1,noun)")).reason,
              "the focus word starts with an unsplit proclitic letter: a hidden w-1 may exist");
    // Copies the switches before changing one, since the default set is still used by the other
    // hosts. With the proclitic policy off the plain answer comes through: the word before the
    // focus is a verb, so pos noun fails.
    auto off = switches;
    off["art-proclitic"] = "off";
    EXPECT_EQ(PackHost(SentenceContext{hidden, off, 1}).call(call("pos(w-1,noun)")).truth, Truth::Fails);
}

// For a requirement, Holds means that it is violated and Fails that there is nothing to report, so
// the truth value reads the opposite way from what the action name suggests.
TEST(PackHost, Requirements)
{
    const auto switches = provider::default_rule_switches();
    const auto a = analyse("خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ الْبَيْتُ الْبيت");
    // Evaluates a single action with the chosen token as focus. Only the first action of the text
    // is used, so longer lists would be cut short without notice.
    auto require = [&](std::size_t focus, std::string_view text) {
        auto parsed = parse_rule_actions(text);
        EXPECT_TRUE(parsed.has_value());
        return PackHost(SentenceContext{a, switches, focus}).action(parsed->front());
    };
    // Token 3 ends in kasra and meets the genitive requirement, hence Fails. Token 4 is the same
    // noun with damma, which conflicts with it, hence Holds.
    EXPECT_EQ(require(3, "require(w0,case,genitive)"),
              (PredicateOutcome{Truth::Fails, "present unanimous pack value is compared with the requirement"}));
    EXPECT_EQ(require(4, "require(w0,case,genitive)"),
              (PredicateOutcome{Truth::Holds, "present unanimous pack value is compared with the requirement"}));
    // The last token has no typed ending. An absent mark is not a wrong one, so no violation is
    // reported even though the case cannot be confirmed.
    EXPECT_EQ(require(5, "require(w0,case,nominative)"), (PredicateOutcome{Truth::Fails, "required ending is absent, not a violation"}));
    EXPECT_EQ(require(1, "require(w+9,case,nominative)"), (PredicateOutcome{Truth::Unknown, "required word selector outside the sentence"}));
    EXPECT_EQ(require(1, "require-form(w0,\"x\")"), (PredicateOutcome{Truth::Unknown, "require-form needs a form analyzer"}));
}

}
}

namespace calvera::orq::rules {
namespace {

// Class conditions read the pack's alternation rows, which is why the seed pack is passed as the
// fourth context field here.
TEST(PackHost, InflectionClassFromTheAlternationRows)
{
    const auto switches = provider::default_rule_switches();
    const auto a = analyse("يَكْتُبُ الْمُعَلِّمُونَ كِتَابًا كتاب");
    auto ask = [&](std::size_t focus, std::string_view text) {
        return PackHost(SentenceContext{a, switches, focus, &testing_support::seed_pack()}).call(call(text));
    };
    const std::string unique = "class copied from uniquely compatible alternation rows";
    EXPECT_EQ(ask(0, "class(w0,verb-present)"), (PredicateOutcome{Truth::Holds, unique}));
    EXPECT_EQ(ask(1, "class(w0,sound-m-plural)"), (PredicateOutcome{Truth::Holds, unique}));
    // A uniquely established class also refutes the others: the word is a sound masculine plural,
    // so dual Fails and is not left Unknown. The selector is omitted and the focus word is used.
    EXPECT_EQ(ask(1, "class(dual)"), (PredicateOutcome{Truth::Fails, unique}));
    EXPECT_EQ(ask(2, "class(triptote)"), (PredicateOutcome{Truth::Holds, unique}));
    // The same noun as token 2 but without marks. The rows then fail to establish a class, and the
    // answer is Unknown instead of a guess from the letters.
    EXPECT_EQ(ask(3, "class(triptote)"), (PredicateOutcome{Truth::Unknown, "no compatible alternation row establishes a class"}));
}

}
}

namespace calvera::orq::rules {
namespace {

// Tests the two helpers on their own first and then through the host, where their results become
// outcomes with reasons.
TEST(PackHost, LetterClassesAndHiddenProclitics)
{
    // Class names are case-sensitive. An unrecognised name gives an empty optional, as distinct
    // from false, which means the class is known and the word has no such letter. An empty word is
    // false as well.
    EXPECT_EQ(word_has_letter_class("الشمس", "sun"), std::nullopt);
    EXPECT_EQ(word_has_letter_class("الشمس", "SUN"), true);
    EXPECT_EQ(word_has_letter_class("على", "MADD"), true);  // alif maqsura folds to ya
    EXPECT_EQ(word_has_letter_class("كتاب", "GLIDE"), false);
    EXPECT_EQ(word_has_letter_class("٣ كتب", "DIGIT"), true);
    EXPECT_EQ(word_has_letter_class("۳", "DIGIT"), true);
    EXPECT_EQ(word_has_letter_class("كتابٌ", "TANWIN"), true);
    EXPECT_EQ(word_has_letter_class("", "MOON"), false);
    EXPECT_EQ(word_has_letter_class("abc", "LATIN"), true);
    // Filled with text alone, without any analysis, so the answers below rest on spelling and
    // neighbouring tokens.
    roles::Tokens tokens;
    for (const char* w : {"لكتاب", "وبكتاب", "مكتاب", "ب", "بيت", "ب"}) {
        tokens.emplace_back();
        tokens.back().text = w;
    }
    EXPECT_TRUE(proclitic_may_hide_word(tokens, 0, "كتاب", "word-is"));
    // Two proclitics in a row, wa and bi, are peeled off before the comparison. Mim in the next
    // case is not a proclitic, so "maktab"-like spellings hide nothing.
    EXPECT_TRUE(proclitic_may_hide_word(tokens, 1, "كتاب", "word-is"));
    EXPECT_FALSE(proclitic_may_hide_word(tokens, 2, "كتاب", "word-is"));
    // A letter joined at the front does not alter how a word ends, so the doubt applies to word-is
    // and not to word-ends. The predicate name is therefore part of the input.
    EXPECT_FALSE(proclitic_may_hide_word(tokens, 0, "كتاب", "word-ends"));
    EXPECT_TRUE(proclitic_may_hide_word(tokens, 3, "ب", "word-is"));   // supplied by بيت
    EXPECT_FALSE(proclitic_may_hide_word(tokens, 4, "ب", "word-is"));  // the next word is ب alone
    const auto switches = provider::default_rule_switches();
    const auto a = analyse("قَرَأْتُ لِكِتَابٍ");
    // The typed word is not equal to the compared one, yet removing "li" would make it so. A plain
    // Fails would claim more than the spelling proves.
    EXPECT_EQ(PackHost(SentenceContext{a, switches, 1}).call(call("word-is(\"كتاب\")")),
              (PredicateOutcome{Truth::Unknown, "an unsegmented proclitic may hide or supply the compared word"}));
    EXPECT_EQ(PackHost(SentenceContext{a, switches, 1}).call(call("word-has(w0,DIGIT)")), (PredicateOutcome{Truth::Fails, "typed token set membership"}));
    // An unsupported set name reaches the host as Unknown, whereas DIGIT above is a known set that
    // the word does not meet.
    EXPECT_EQ(PackHost(SentenceContext{a, switches, 1}).call(call("word-has(w0,VOWELS)")),
              (PredicateOutcome{Truth::Unknown, "set provider unavailable for `VOWELS`"}));
}

}
}

namespace calvera::orq::rules {
namespace {

// Asks whether the word at index stands directly after a governor of the given kind, and follows
// the refusals, the list lookup and the attested-word fallback through to their reasons.
TEST(PackHost, GovernorCheck)
{
    const auto switches = provider::default_rule_switches();
    struct Case {
        const char* sentence;
        std::size_t index;
        const char* kind;
        Truth truth;
        std::string reason;
        // Held per row so that the same sentence can be tried with one policy on and off, as with
        // hatta and the attested-word rows.
        provider::SwitchMap switches;
    };
    const std::string unique = "unique immediate closed-list governor";
    const std::string a29 = "A29 proclitic-unproven: no unambiguous governor token or attached proclitic immediately precedes the word";
    const std::string a28 = "A28 multifunction-governor: the preceding lexeme may start a clause or take a nominative";
    // Returns a changed map and leaves the default one, which is const, as it was for the
    // remaining rows.
    auto off = [&](const char* name) { return provider::switches_with_off(switches, name); };
    // A unique governor answers for other kinds too: "fi" Holds as a preposition and Fails as a
    // jussive particle. An unmapped kind such as inna is Unknown even with a clear governor
    // present. If the preceding word is no governor, Fails requires that word to be attested; an
    // unknown one leaves the question open, as does the start of the sentence.
    const Case cases[] = {
        {"فِي الْبَيْتِ", 1, "inna", Truth::Unknown, "no governor-list mapping for `inna`", switches},
        {"الْبَيْتُ كَبِيرٌ", 0, "prep-simple", Truth::Unknown, a29, switches},
        {"فِي الْبَيْتِ", 1, "prep-simple", Truth::Holds, unique, switches},
        {"فِي الْبَيْتِ", 1, "jus", Truth::Fails, unique, switches},
        {"كَيْ يَذْهَبَ", 1, "sub", Truth::Unknown, "immediate governor has ambiguous closed-list tags", switches},
        {"حَتَّى الْبَيْتِ", 1, "prep-simple", Truth::Unknown, a28, switches},
        // Without the refusal, hatta is looked up like any word: it is listed as preposition and as subjunctive particle.
        {"حَتَّى الْبَيْتِ", 1, "prep-simple", Truth::Unknown, "immediate governor has ambiguous closed-list tags", off("fc-refuse")},
        {"ذَهَبَ بِالْقَلَمِ", 1, "prep-simple", Truth::Holds, unique, switches},  // a joined bi before the article
        {"قَرَأَ الْوَلَدُ", 1, "prep-simple", Truth::Fails, "the immediately preceding word is attested and is not a closed-list governor", switches},
        {"قَرَأَ الْوَلَدُ", 1, "prep-simple", Truth::Unknown, a29, off("fc-govern")},
        {"زرقم الْوَلَدُ", 1, "prep-simple", Truth::Unknown, a29, switches},  // an unknown word before it proves nothing
        {"لَمْ يَكْتُبْ", 1, "jus", Truth::Holds, unique, switches},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sentence) + " " + c.kind);
        const auto a = analyse(c.sentence);
        // The index is given twice, as the focus of the context and as the word being asked about.
        // They coincide here, but the function takes them separately.
        EXPECT_EQ(check_governed_by(SentenceContext{a, c.switches, c.index, &testing_support::seed_pack()}, c.index, c.kind),
                  (PredicateOutcome{c.truth, c.reason}));
    }
    // This lookup underlies the attested-word rows above. The bare noun is found, but not the same
    // noun with a typed tanwin, nor a noun joined to "bi" and the article.
    EXPECT_TRUE(attested_common_spelling(testing_support::seed_pack(), "كتاب"));
    EXPECT_FALSE(attested_common_spelling(testing_support::seed_pack(), "كتابًا"));  // typed marks are compared too
    EXPECT_FALSE(attested_common_spelling(testing_support::seed_pack(), "بالقلم"));
}

}
}

namespace calvera::orq::rules {
namespace {

// After a number word, a noun's reading depends on whether the two form a counting phrase, so the
// vowel on the number decides if the host answers or abstains.
TEST(PackHost, CountedNounPolicy)
{
    const auto switches = provider::default_rule_switches();
    // ثَلَاثَةٌ with tanwin may stand alone ("three, books"): the next word is not proven counted.
    const auto tanwin = analyse("ثَلَاثَةٌ كُتُبٍ");
    EXPECT_EQ(PackHost(SentenceContext{tanwin, switches, 1}).call(call("pos(noun)")).reason.substr(0, 3), "A32");
    const auto construct = analyse("ثَلَاثَةُ كُتُبٍ");
    // Damma without tanwin marks the number as the first part of a construct, which ties the next
    // word to it. The abstention no longer applies and the pack's nominal readings decide.
    EXPECT_EQ(PackHost(SentenceContext{construct, switches, 1}).call(call("pos(noun)")),
              (PredicateOutcome{Truth::Holds, "every selected reading is nominal"}));
}

}
}

namespace calvera::orq::rules {
namespace {

// Closed-class words can be listed in full, so absence from the list is evidence: an unlisted word
// cannot be inna. Nouns form an open class and give no such conclusion.
TEST(PackHost, ClosedClassCompleteness)
{
    const auto switches = provider::default_rule_switches();
    // Two invented words, both unlisted. The second contains the letters of inna at its end and
    // the first does not, and that is the difference tested below.
    const auto a = analyse("زَرْقَمَ زَرْإِنَّ");
    const PackHost at0(SentenceContext{a, switches, 0, &testing_support::seed_pack()});
    const PackHost at1(SentenceContext{a, switches, 1, &testing_support::seed_pack()});
    EXPECT_EQ(at0.call(call("lemma(\"إِنَّ\")")),
              (PredicateOutcome{Truth::Fails, "unlisted word cannot be this closed-class lemma (closed-class completeness)"}));
    // The unknown word still holds the letters of inna: it may be inna behind something else.
    EXPECT_EQ(at1.call(call("lemma(\"إِنَّ\")")), (PredicateOutcome{Truth::Unknown, "no unanimous pack `lemma`"}));
    // Not a closed-class lemma: nothing is concluded from absence.
    EXPECT_EQ(at0.call(call("lemma(\"كِتَاب\")")), (PredicateOutcome{Truth::Unknown, "no unanimous pack `lemma`"}));
    // With fc-marks off the completeness argument is not used, and the first word falls back from
    // Fails to Unknown for the same lemma.
    auto off = switches;
    off["fc-marks"] = "off";
    EXPECT_EQ(PackHost(SentenceContext{a, off, 0, &testing_support::seed_pack()}).call(call("lemma(\"إِنَّ\")")).truth, Truth::Unknown);
}

}
}
