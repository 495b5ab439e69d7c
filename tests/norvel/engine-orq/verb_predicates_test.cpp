// The verb predicates: conjugation slots and person suffixes, and the spelling checks of weak,
// hollow and form VIII verbs, on single forms and over the seed pack's forms of a word.
#include "engines/engine-orq/rules/verb_predicates.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

using text::PredicateOutcome;
using text::Truth;

// Builds the smallest VerbForm the predicates can work on. An empty form or wazn is not assigned
// at all, so the field keeps its default; that is how the tests tell "the pack gives no form" from
// a form that contradicts the wazn.
VerbForm verb(std::string root, std::string form, std::map<std::string, std::string> features, std::string wazn = {})
{
    VerbForm f;
    f.pos = "verb";
    f.root = std::move(root);
    if (!form.empty())
        f.verb_form = std::move(form);
    if (!wazn.empty())
        f.wazn = std::move(wazn);
    f.features = std::move(features);
    return f;
}

// Writes the feature map that conjugation_slot reads. Person, number and tense are put in even
// when odd, while gender and mood get a key only when given, so leaving one out tests a missing
// feature rather than an empty value.
std::map<std::string, std::string> slot(std::string person, std::string number, std::string gender, std::string tense, std::string mood = {})
{
    std::map<std::string, std::string> m{{"person", person}, {"number", number}, {"tense", tense}};
    if (!gender.empty())
        m["gender"] = gender;
    if (!mood.empty())
        m["mood"] = mood;
    return m;
}

TEST(ConjugationSlots, SlotsSuffixesAndPrefixes)
{
    // The slot numbers follow the person: the third person takes 0 to 5 (here feminine plural is
    // 5), the second person's dual is 8 and its masculine plural 9, and the first person singular
    // is 11. The second person dual needs no gender.
    EXPECT_EQ(conjugation_slot(slot("3", "plural", "feminine", "perfect")), 5);
    EXPECT_EQ(conjugation_slot(slot("2", "dual", "", "perfect")), 8);
    // Arabic has no first person dual, so a complete set of features can still have no slot.
    EXPECT_EQ(conjugation_slot(slot("1", "dual", "", "perfect")), kNoSlot);
    // The person must match as a whole: "33" is not read as a 3.
    EXPECT_EQ(conjugation_slot(slot("33", "singular", "masculine", "perfect")), kNoSlot);
    // A third person singular without gender could be either of two slots, so none is chosen. The
    // first person below takes its slot with the gender absent or "common".
    EXPECT_EQ(conjugation_slot(slot("3", "singular", "", "perfect")), kNoSlot);
    EXPECT_EQ(conjugation_slot(slot("1", "singular", "common", "perfect")), 11);
    const auto perfect = verb("كتب", "I", slot("1", "singular", "", "perfect"));
    EXPECT_EQ(slot_suffix(perfect, 11), "ت");
    const auto imperfect = verb("كتب", "I", slot("1", "singular", "", "imperfect", "indicative"));
    // An empty suffix is a real answer, the bare stem, and differs from the nullopt further down,
    // which means that no suffix can be named. What marks this slot is the prefix on the next
    // line.
    EXPECT_EQ(slot_suffix(imperfect, 11), "");
    EXPECT_EQ(imperfect_prefix(11), "أ");
    EXPECT_EQ(imperfect_prefix(3), "ي");  // the feminine dual takes the masculine dual's ya
    const auto jussive = verb("كتب", "I", slot("3", "plural", "masculine", "imperfect", "jussive"));
    // The jussive plural suffix is the bare waw without the silent alif, so the form built from
    // prefix, stem and suffix is ي + كتب + و. The imperative at the end of this test does carry
    // the alif.
    EXPECT_EQ(slot_suffix(jussive, 4), "و");
    EXPECT_EQ(imperfect_form(jussive, "كتب"), "يكتبو");
    const auto no_mood = verb("كتب", "I", slot("3", "plural", "masculine", "imperfect"));
    // Without a mood the masculine plural could end in ون or in و, so there is no answer. The
    // feminine plural ends in nun in every mood and needs none.
    EXPECT_EQ(slot_suffix(no_mood, 4), std::nullopt);
    // The slot passed in decides the ending, not the person and gender in the features: these
    // still say masculine plural while slot 5 is asked for.
    EXPECT_EQ(slot_suffix(no_mood, 5), "ن");
    // The imperative exists in the second person only, so slot 0 has no suffix.
    EXPECT_EQ(slot_suffix(verb("كتب", "I", slot("3", "singular", "masculine", "imperative")), 0), std::nullopt);
    EXPECT_EQ(slot_suffix(verb("كتب", "I", slot("2", "plural", "masculine", "imperative")), 9), "وا");
}

TEST(ConjugationSlots, RadicalsPatternsAndForms)
{
    // A root of four letters does not fit the three radicals, so the result is empty and must be
    // tested before use.
    EXPECT_FALSE(root_radicals(verb("دحرج", "Iq", {})).has_value());
    // The vowel marks are dropped first: كَتَبَ is six code points but yields the three radicals
    // ك, ت and ب.
    const auto r = root_radicals(verb("كَتَبَ", "I", {}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[0], U'ك');
    // Wazn and form are two pieces of evidence. When they agree, or only the form is there and it
    // matches, the answer is 1. A form VII beside a form VIII wazn is a conflict, and neither
    // being given is no evidence; both answer 2, undecided.
    EXPECT_EQ(pattern_form_match(verb("جمع", "VIII", {}, "افتعل"), "افتعل", "VIII"), 1);
    EXPECT_EQ(pattern_form_match(verb("جمع", "VII", {}, "افتعل"), "افتعل", "VIII"), 2);
    EXPECT_EQ(pattern_form_match(verb("جمع", "VIII", {}), "افتعل", "VIII"), 1);
    EXPECT_EQ(pattern_form_match(verb("جمع", "", {}), "افتعل", "VIII"), 2);
    // The plain numerals run up to XII and those with q up to IVq, so XIII and Vq are refused. The
    // spelling is strict: lower case, IIII and the empty string fail too.
    for (const char* f : {"I", "IV", "IX", "XII", "Iq", "IVq"})
        EXPECT_TRUE(known_verb_form(f)) << f;
    for (const char* f : {"XIII", "IIII", "iv", "Vq", ""})
        EXPECT_FALSE(known_verb_form(f)) << f;
}

TEST(VerbPredicates, SpellingOfWeakAndHollowVerbs)
{
    struct Case {
        const char* name;
        VerbForm form;
        const char* stem;
        // 0 is no, 1 is yes and 2 is undecided.
        std::uint8_t answer;
        // Used by first-radical-in alone, as the set of letters to look in: the ص of صبر is in it,
        // the ج of جمع is not.
        const char* argument = "";
    };
    // A noun is no single answer for all calls: final-nun says 0, but radical-final says 2.
    VerbForm noun;
    noun.pos = "noun";
    // Rows come in pairs that differ in one thing. The jussive of قول is يقل with the long vowel
    // dropped (0), and يقول has kept it (1); in the indicative the same يقول is 0, because there
    // the vowel belongs. For form VIII of صبر, اصتبر still has the plain ta (1), اصطبر has changed
    // it (0), and اصبر shows neither (2). A shadda on the closing nun turns final-nun from 1 to 0,
    // so that mark is not simply stripped.
    const Case cases[] = {
        {"final-nun", noun, "كتاب", 0},
        {"radical-final", noun, "كتاب", 2},
        {"final-nun", VerbForm{}, "كتب", 2},
        {"long-vowel-kept", verb("قول", "I", slot("3", "singular", "masculine", "imperfect", "jussive")), "يقل", 0},
        {"long-vowel-kept", verb("قول", "I", slot("3", "singular", "masculine", "imperfect", "jussive")), "يقول", 1},
        {"long-vowel-kept", verb("قول", "I", slot("3", "plural", "masculine", "imperfect", "jussive")), "يقولوا", 2},
        {"long-vowel-kept", verb("قول", "I", slot("1", "singular", "", "perfect")), "قلت", 0},
        {"long-vowel-kept", verb("قول", "I", slot("1", "singular", "", "perfect")), "قالت", 1},
        {"long-vowel-kept", verb("قول", "I", slot("3", "singular", "feminine", "perfect")), "قالت", 0},
        {"long-vowel-kept", verb("قول", "I", slot("3", "singular", "masculine", "imperfect", "indicative")), "يقول", 0},
        {"long-vowel-kept", verb("كتب", "I", slot("3", "singular", "masculine", "imperfect", "jussive")), "يكتب", 0},
        {"long-vowel-kept", verb("قول", "IV", slot("3", "singular", "masculine", "imperfect", "jussive")), "يقل", 2},
        {"weak-letter-kept", verb("دعو", "I", slot("3", "singular", "masculine", "imperfect", "jussive")), "يدع", 0},
        {"weak-letter-kept", verb("دعو", "I", slot("3", "singular", "masculine", "imperfect", "jussive")), "يدعو", 1},
        {"weak-letter-kept", verb("دعو", "I", slot("3", "singular", "masculine", "imperfect", "indicative")), "يدعو", 0},
        {"weak-letter-kept", verb("دعو", "I", slot("3", "singular", "masculine", "perfect")), "دعا", 0},
        {"final-nun", verb("كتب", "I", slot("3", "plural", "masculine", "imperfect", "indicative")), "يَكْتُبُونَ", 1},
        {"final-nun", verb("كتب", "I", slot("3", "plural", "masculine", "imperfect", "indicative")), "يَكْتُبُونّ", 0},
        {"final-nun", verb("كتب", "I", slot("3", "plural", "masculine", "imperfect", "jussive")), "يكتبوا", 0},
        {"final-nun", verb("كتب", "I", slot("3", "singular", "masculine", "imperfect", "indicative")), "يكتب", 0},
        {"infix-ta-unassimilated", verb("صبر", "VIII", slot("3", "singular", "masculine", "perfect")), "اصتبر", 1},
        {"infix-ta-unassimilated", verb("صبر", "VIII", slot("3", "singular", "masculine", "perfect")), "اصطبر", 0},
        {"infix-ta-unassimilated", verb("صبر", "VIII", slot("3", "singular", "masculine", "perfect")), "اصبر", 2},
        {"infix-ta-unassimilated", verb("زحم", "VIII", slot("3", "singular", "masculine", "imperfect", "indicative")), "يزدحم", 0},
        {"infix-ta-unassimilated", verb("زحم", "VIII", slot("3", "singular", "masculine", "imperfect", "indicative")), "يزتحم", 1},
        {"first-radical-in", verb("صبر", "VIII", {}), "", 1, "صضطظزدذ"},
        {"first-radical-in", verb("جمع", "VIII", {}), "", 0, "صضطظزدذ"},
        {"first-radical-in", verb("جمع", "I", {}), "", 0, "صضطظزدذ"},
        {"consonant-suffix", verb("كتب", "I", slot("3", "plural", "masculine", "perfect")), "كتبو", 0},
        {"consonant-suffix", verb("كتب", "I", slot("1", "plural", "", "perfect")), "كتبنا", 1},
        {"consonant-suffix", verb("كتب", "I", slot("3", "singular", "masculine", "perfect")), "كتب", 0},
        {"radical-final", verb("كتب", "I", slot("3", "singular", "masculine", "perfect")), "كتب", 1},
        {"radical-final", verb("كتب", "I", slot("3", "plural", "masculine", "perfect")), "كتبوا", 0},
        {"radical-final", verb("كتب", "I", slot("3", "plural", "masculine", "perfect")), "كتبو", 0},
        {"radical-final", verb("كتب", "XIII", slot("3", "singular", "masculine", "perfect")), "كتب", 2},
        {"radical-final", verb("كتب", "I", slot("3", "singular", "masculine", "perfect"), "فعل"), "كتب", 1},
        {"radical-final", verb("كتب", "I", slot("3", "singular", "masculine", "perfect"), "فعلن"), "كتب", 2},  // the evidences disagree
        {"singular-slot", verb("كتب", "I", slot("3", "singular", "feminine", "perfect")), "كتبت", 1},
        {"singular-slot", verb("كتب", "I", slot("3", "plural", "feminine", "perfect")), "كتبن", 0},
        {"singular-or-feminine-plural-slot", verb("كتب", "I", slot("3", "plural", "feminine", "perfect")), "كتبن", 1},
        {"no-such-call", verb("كتب", "I", {}), "كتب", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.stem);
        EXPECT_EQ(verb_predicate(c.name, c.argument, c.form, c.stem), c.answer);
    }
}

// Here the morphology is not handed in: it is looked up from the word in the seed pack, and the
// answer comes with its reason.
TEST(VerbPredicates, EvidenceOverThePacksForms)
{
    const auto& pack = testing_support::seed_pack();
    struct Case {
        const char* word;
        const char* call;
        Truth truth;
        std::string reason;
    };
    // The same reason goes with Holds and with Fails, since it tells how the forms agreed and not
    // what they said. It is compared in full, so a change of wording breaks these rows.
    const std::string unanimous = "unanimous pack root/pattern/form and explicit segments";
    const Case cases[] = {
        {"كَتَبَ", "radical-final", Truth::Holds, unanimous},
        {"كَتَبُوا", "radical-final", Truth::Fails, unanimous},
        {"كَتَبْتُ", "consonant-suffix", Truth::Holds, unanimous},
        {"يَكْتُبُ", "final-nun", Truth::Fails, unanimous},
        {"يَقُلْ", "long-vowel-kept", Truth::Fails, unanimous},  // the jussive of قَالَ, shortened
        {"يَكُنْ", "long-vowel-kept", Truth::Fails, unanimous},
        {"يَقُولُ", "long-vowel-kept", Truth::Fails, unanimous},  // the indicative keeps it rightly
        {"زرقم", "final-nun", Truth::Unknown, "no compatible pack form or reading supplies morphology"},
        {"كَتَبَ", "infix-ta-unassimilated", Truth::Fails, unanimous},  // form I: not form VIII
        {"اِصْطَدَمَ", "infix-ta-unassimilated", Truth::Fails, unanimous},
        {"اِجْتَمَعَ", "first-radical-in", Truth::Fails, unanimous},
        // Unvowelled, كتبت is the third feminine singular and the first person singular: both end in ta.
        {"كتبت", "consonant-suffix", Truth::Holds, unanimous},
        {"كتبت", "radical-final", Truth::Fails, unanimous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.call);
        // The std::string makes this a comparison of characters; two plain const char pointers
        // would be compared by address.
        EXPECT_EQ(pack_evidence(pack, c.word, c.call, c.call == std::string("first-radical-in") ? "صضطظزدذ" : ""),
                  (PredicateOutcome{c.truth, c.reason}));
    }
    // No verb stem of the seed pack is assembled, so the slot calls have no attested reading; with the
    // switch off they are answered from the pack's whole forms.
    const auto switches = provider::default_rule_switches();
    EXPECT_EQ(attested_evidence(pack, switches, "كَتَبَتْ", "singular-slot"),
              (PredicateOutcome{Truth::Unknown, "no attested finite reading supplies a slot"}));
    // A copy is changed, so the default switches stay as they are for the expectation above.
    auto off = switches;
    off["attested-finite"] = "off";
    EXPECT_EQ(attested_evidence(pack, off, "كَتَبَتْ", "singular-slot"), (PredicateOutcome{Truth::Holds, unanimous}));
    EXPECT_EQ(attested_evidence(pack, off, "كَتَبُوا", "singular-slot"), (PredicateOutcome{Truth::Fails, unanimous}));
}

}
}
