/*
 * Runs the English grammar checks on short sentences, from single parts to the whole. The basic
 * checks and the lints are tried alone first, each with sentences that must fire and sentences
 * that must not. Exceptions are tested on findings made by hand, and then through
 * english_grammar_findings, which joins both sources, drops excepted findings and lets a basic
 * finding win over an overlapping lint. Lints count positions in characters and findings count
 * them in bytes, so several texts contain accented letters to tell the two apart. The last test
 * changes switches shared by the process and turns them on again.
 */
#include "proof/rules/english_grammar.h"

#include "proof/rules/english_lints.h"
#include "proof/rules/rule_registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::proof {
namespace {

// One finding as "message|marked text|first suggestion".
std::vector<std::string> described(std::string_view text, const std::vector<GrammarFinding>& findings)
{
    // The order of the findings is kept, so comparing these lists also checks the order in which
    // they are reported.
    std::vector<std::string> out;
    for (const GrammarFinding& f : findings) {
        // Start and end are byte offsets with the end exclusive, which is why the text can be cut
        // directly. Without a suggestion the last field is empty but its separator stays.
        out.push_back(f.message + "|" + std::string(text.substr(f.start, f.end - f.start)) + "|" +
                      (f.suggestions.empty() ? std::string() : f.suggestions.front()));
    }
    return out;
}

// These texts must match the messages of the checks letter by letter. The exception tests also use
// them to say which check a finding belongs to.
const std::string kArticleA = "Use \"a\" before a consonant sound";
const std::string kArticleAn = "Use \"an\" before a vowel sound";
const std::string kSpace = "Remove the space before the punctuation";
const std::string kCap = "Capitalize the first word of a sentence";

TEST(BasicEnglish, EachCheckFiresOnItsExampleAndNotOnItsCounterExample)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> findings;
    };
    // A repeated word is reported only across plain space, so the comma in "the, the" stops it,
    // and words that may properly be doubled, such as "had had", pass. "The the" keeps the first
    // spelling in its suggestion. Three spaces give one finding that marks two of them.  For
    // capitals, an ellipsis, a line break or a missing space does not start a new sentence, and
    // words with an apostrophe, hyphen or digit are left alone; the last case needs upper-casing
    // beyond ASCII.
    const Case cases[] = {
        {"It is the the end.", {"Repeated word: \"the\"|the the|the"}},
        {"It is The the end.", {"Repeated word: \"the\"|The the|The"}},
        {"It is the, the end.", {}},
        {"He said that that was so so good, had had it, bye bye.", {}},
        {"Pages 12 12 follow.", {}},
        {"It is an 8 now.", {kArticleA + "|an|a"}},
        {"It is an car. An dog.", {kArticleA + "|an|a", kArticleA + "|An|A"}},
        {"It is an FBI case.", {}},
        {"It is an hour.", {}},
        {"It is a apple.", {kArticleAn + "|a|an"}},
        {"A apple fell.", {kArticleAn + "|A|An"}},
        {"It is a unit, a euro, a one, a useful, a usual, a utility, a eu and a once-only.", {}},
        {"It is an école.", {kArticleA + "|an|a"}},
        {"It is an\u00a0car.", {}},
        {"Wait , now ; then .", {kSpace + "| ,|,", kSpace + "| ;|;", kSpace + "| .|."}},
        {"Wait ... now", {}},
        {"Wait : now", {}},
        {"One   two.", {"Extra space|  | "}},
        {"One  two  three.", {"Extra space|  | ", "Extra space|  | "}},
        {"one more.", {kCap + "|one|One"}},
        {"End. then more! and more? \"yes\" it is.", {kCap + "|then|Then", kCap + "|and|And", kCap + "|yes|Yes"}},
        {"End.then more\u2026 and more... still\nnew line.", {}},
        {"End. don't go. well-known. x2 more.", {}},
        {"End.) next one.", {kCap + "|next|Next"}},
        {"\u00e9t\u00e9 came.", {kCap + "|\u00e9t\u00e9|\u00c9t\u00e9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, basic_english_findings(c.text)), c.findings);
    }
}

TEST(BasicEnglish, FindingsKeepTheirProductionOrderAtOneStart)
{
    // "a a apple": each pair's repeated-word finding comes before its article finding, and the
    // findings of one start stay in that order though their ends differ.
    const std::string text = "It was a a apple";
    // The first "a" is at byte 7 and the second at 9. "a a" gives a repeated word from 7 to 10,
    // the first "a" before a vowel letter gives 7 to 8, and the second "a" before "apple" gives 9
    // to 10. Sorting by end as well would put the article finding at 7 to 8 first.
    const auto findings = basic_english_findings(text);
    ASSERT_EQ(findings.size(), 3U);
    EXPECT_EQ(findings[0].message, "Repeated word: \"a\"");
    EXPECT_EQ(findings[0].end, 10U);
    EXPECT_EQ(findings[1].message, kArticleAn);
    EXPECT_EQ(findings[1].start, 7U);
    EXPECT_EQ(findings[1].end, 8U);
    EXPECT_EQ(findings[2].message, kArticleAn);
    EXPECT_EQ(findings[2].start, 9U);
    EXPECT_EQ(findings[2].lang, "en");
    EXPECT_EQ(findings[2].kind, FindingKind::Grammar);
}

TEST(EnglishExceptions, SuppressExactlyWhatTheyName)
{
    struct Case {
        std::string text;
        std::string message;
        std::size_t start, end;
        bool excepted;
    };
    // The offsets are bytes into each text: in "It is an MP4 file." the word "an" covers 6 to 8.
    // Neighbouring cases differ in one detail, such as MP3 for MP4, a dash for the colon, or a
    // word before "title", to show how narrow each exception is. The control character in the
    // spacing case excuses the space after it, while an ordinary letter there does not.
    const Case cases[] = {
        {"title: My page", kCap, 0, 5, true},
        {"x title: My page", kCap, 2, 7, false},
        {"title - My page", kCap, 0, 5, false},
        {"macOS is here.", kCap, 0, 5, true},
        {"macos is here.", kCap, 0, 5, false},
        {"Run \x01 . now", kSpace, 5, 7, true},
        {"Run x . now", kSpace, 5, 7, false},
        {"It is an MP4 file.", kArticleA, 6, 8, true},
        {"It is AN MP4 file.", kArticleA, 6, 8, true},
        {"It is an MP3 file.", kArticleA, 6, 8, false},
        {"Get an x-ray done.", kArticleA, 4, 6, true},
        {"Save a PDF/A copy.", kArticleAn, 5, 6, true},
        {"Save a PDF copy.", kArticleAn, 5, 6, false},
        // The exception names the article check, not every check with that span.
        {"It is an MP4 file.", "Repeated word: \"an\"", 6, 8, false},
        {"It is an MP4 file.", kArticleA, 6, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.message);
        // The finding is built by hand, so the exception is judged alone, even for spans and
        // messages the checks would not produce together.
        GrammarFinding f{c.message, {}, c.start, c.end, "en", FindingKind::Grammar};
        EXPECT_EQ(is_english_exception(c.text, f), c.excepted);
    }
    // Same message and span as an excepted finding; only the kind differs, and exceptions apply to
    // grammar alone.
    GrammarFinding spelling{kCap, {}, 0, 5, "en", FindingKind::Spelling};
    EXPECT_FALSE(is_english_exception("title: x", spelling));
    // The end, 50, lies far past the 8 bytes of the text. The answer must be no, without an
    // attempt to cut the text there.
    GrammarFinding outside{kCap, {}, 0, 50, "en", FindingKind::Grammar};
    EXPECT_FALSE(is_english_exception("title: x", outside));
}

TEST(EnglishExceptions, BasicFindingsInExceptedContextsAreDroppedByTheDispatcher)
{
    const std::string text = "title: an MP4 and a PDF/A for macOS. macOS wins.";
    // The body runs only for a finding that should have been dropped, so an empty result passes
    // and a failure names each leftover with its position.
    for (const GrammarFinding& f : english_grammar_findings(text))
        ADD_FAILURE() << f.message << " at " << f.start;
    // The same words elsewhere are still reported.
    const auto other = described("it is an MP3 and a PDF.", english_grammar_findings("it is an MP3 and a PDF."));
    // Only "it" and "an" are reported. "a PDF" gives no finding even without an exception.
    EXPECT_EQ(other, (std::vector<std::string>{kCap + "|it|It", kArticleA + "|an|a"}));
}

// One row ties a rule to a sentence it must catch and one it must leave alone. The marked text is
// stored instead of offsets, so a row can be edited without counting characters.
struct RuleCase {
    std::string_view rule;
    std::string_view example;
    std::string_view marked;      // the text of the lint's span
    std::string_view suggestion;  // its first replacement
    std::string_view counter;     // a sentence the rule must leave alone
};

std::string_view char_slice(std::string_view text, std::size_t start, std::size_t end)
{
    std::size_t index = 0, from = text.size(), to = text.size();
    // The loop goes one step past the last byte, so that an end equal to the number of characters
    // is found too. A span reaching the end of the text needs this.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character. They are skipped before the index is
        // raised, so a character counts once, at its first byte.
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (index == start)
            from = i;
        if (index == end)
            to = i;
        ++index;
    }
    return text.substr(from, to - from);
}

TEST(EnglishLints, EachRuleFiresOnItsExampleAndNotOnItsCounterExample)
{
    // Many counter-examples use the same words correctly, because a rule that looked only for the
    // word would pass the example and fail here. "There was 12" is wrong and "there was 1" is
    // right, so the number decides. Some spans cover two words: "might could" is replaced as a
    // whole by "might", and "There is" by "There are".
    const RuleCase cases[] = {
        {"AnA", "She ate a orange.", "a", "an", "She ate an orange and a pear."},
        {"AnA", "It was an unicorn.", "an", "a", "It was a unicorn, an uncle and an honest man."},
        {"AnA", "We met an European.", "an", "a", "We met a European in an hour."},
        {"AnA", "It is a FBI case.", "a", "an", "It is an FBI case and a NATO plan."},
        {"ThenThan", "This is better then that.", "then", "than", "We ate, then we left."},
        {"ThenThan", "It is more expensive then gold.", "then", "than", "It cost more, and then less."},
        {"ThenThan", "Since than we wait.", "than", "then", "It is bigger than ever."},
        {"PronounContraction", "Is this you're car?", "you're", "your", "I know you're right."},
        {"PronounContraction", "They're own house burned.", "They're", "Their", "They're coming home."},
        {"PronounVerbAgreement", "He have a car.", "have", "has", "Did he have a car?"},
        {"PronounVerbAgreement", "They is late.", "is", "are", "They are late and it is dark."},
        {"PronounVerbAgreement", "She don't know.", "don't", "doesn't", "If it were so, I don't know."},
        {"PronounVerbAgreement", "I is here.", "is", "am", "I am here, you are too."},
        {"PronounVerbAgreement", "There is two cats.", "There is", "There are", "There are two cats and there is a dog."},
        {"PronounVerbAgreement", "Is there many people?", "Is there", "Are there", "Are there many? Is there one?"},
        {"PronounVerbAgreement", "There were a man here.", "There were", "There was", "There were a lot of men, a few."},
        {"PronounVerbAgreement", "There was 12 of them.", "There was", "There were", "There were 12, there was 1."},
        {"YourPredicateAdjective", "I think your right.", "your", "you're", "Keep to your right. Your right hand."},
        {"YourPredicateAdjective", "Your welcome!", "Your", "You're", "Your welcome letter came."},
        {"TheirToTheyre", "Their going home.", "Their", "They're", "Their house is big."},
        {"TheirToThere", "I know their is a problem.", "their", "there", "I know their problem."},
        {"TheirToThere", "Put it over their.", "their", "there", "Put it over their bed."},
        {"ThereToTheir", "They lost there own keys.", "there", "their", "Is there time? Go there now."},
        {"ToLoseTooLoose", "Try not to loose the game.", "loose", "lose", "The knot came loose."},
        {"ToLoseTooLoose", "The belt is too lose.", "lose", "loose", "Try not to lose the belt."},
        {"ToLoseTooLoose", "We will loose.", "loose", "lose", "A loose thread."},
        {"ModalOf", "I could of gone.", "of", "have", "I could have gone, might of course."},
        {"ModalOf", "You shouldn't of done it.", "of", "have", "The best of all."},
        {"DoubleModal", "We might could go.", "might could", "might", "We might go; his will can wait."},
        {"DoubleNegative", "I don't know nothing.", "nothing", "anything", "I don't know anything. Nothing came."},
        {"DoubleNegative", "We didn't see no one.", "no one", "anyone", "We didn't see anyone, no one came."},
        {"DoubleNegative", "He never said nothing.", "nothing", "anything", "It was not for nothing."},
        {"HaveNegNoAny", "I don't have no money.", "no", "any", "I don't have any money. No, thanks."},
        {"HaveNegNoAny", "She can't find no keys.", "no", "any", "She can't say no to him."},
        {"TheMy", "Take the my book.", "the my", "my", "Take my book from the My Documents folder."},
        {"TheMy", "The its colour faded.", "The its", "Its", "The colour faded."},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + ": " + std::string(c.example));
        const auto lints = english_lints(c.example);
        // An example may set off other rules as well, so the lint is looked up by name. Only the
        // first one with that name is compared.
        auto hit = std::find_if(lints.begin(), lints.end(), [&](const EnglishLint& l) { return l.rule == c.rule; });
        // This has to stop the test, because the next lines read through the iterator.
        ASSERT_NE(hit, lints.end());
        EXPECT_EQ(char_slice(c.example, hit->start, hit->end), c.marked);
        ASSERT_FALSE(hit->suggestions.empty());
        EXPECT_EQ(hit->suggestions.front(), c.suggestion);
        // Only the rule of this row is forbidden on the counter-example; other rules may still
        // report something.
        for (const EnglishLint& l : english_lints(c.counter))
            EXPECT_NE(l.rule, c.rule) << "counter-example: " << c.counter;
    }
}

TEST(EnglishLints, SpansCountCharactersNotBytes)
{
    const std::string text = "Caf\u00e9 \u00fcber alles: he have it.";
    const auto lints = english_lints(text);
    ASSERT_EQ(lints.size(), 1U);
    // Characters 3 and 5 are accented and take two bytes each, so "have" is at characters 20 to 24
    // but at bytes 22 to 26.
    EXPECT_EQ(lints[0].start, 20U);
    EXPECT_EQ(lints[0].end, 24U);
    EXPECT_EQ(char_slice(text, lints[0].start, lints[0].end), "have");
}

TEST(EnglishLints, CurlyApostrophesAreReadAsStraightOnes)
{
    // A curly apostrophe takes three bytes and a straight one takes one, but both are one
    // character, so reading one as the other does not shift character positions. The lints come in
    // text order.
    const auto lints = english_lints("Is this you\u2019re car? She don\u2019t know.");
    ASSERT_EQ(lints.size(), 2U);
    EXPECT_EQ(lints[0].rule, "PronounContraction");
    EXPECT_EQ(lints[1].rule, "PronounVerbAgreement");
}

// The filter that lets every rule run. It is asked with a rule's id, and false switches that rule
// off.
bool all_on(std::string_view) { return true; }

TEST(EnglishChecker, FindingsCarryTheRuleDescriptionAndByteSpans)
{
    const std::string text = "Caf\u00e9: he have it.";
    const auto findings = english_checker_findings(text, all_on);
    ASSERT_EQ(findings.size(), 1U);
    EXPECT_EQ(findings[0].message, "The verb does not agree with the pronoun.");
    // The text is cut by bytes here. "have" is at characters 9 to 13 and bytes 10 to 14; without
    // the conversion the result would be " hav".
    EXPECT_EQ(text.substr(findings[0].start, findings[0].end - findings[0].start), "have");
    EXPECT_EQ(findings[0].suggestions, std::vector<std::string>{"has"});
    EXPECT_EQ(findings[0].lang, "en");
}

TEST(EnglishChecker, SwitchedOffRulesAndOversizedTextsGiveNothing)
{
    const std::string text = "I could of gone. He have it.";
    // The filter sees ids with the "en." prefix, while the lints above carry the bare name.
    // Comparing with "ModalOf" alone would switch off nothing.
    auto no_modal_of = [](std::string_view id) { return id != "en.ModalOf"; };
    const auto findings = english_checker_findings(text, no_modal_of);
    ASSERT_EQ(findings.size(), 1U);
    EXPECT_EQ(findings[0].message, "The verb does not agree with the pronoun.");
    EXPECT_TRUE(english_checker_findings(text, [](std::string_view) { return false; }).empty());
    // Text made only of blanks has nothing to check and gives an empty result, not an error.
    EXPECT_TRUE(english_checker_findings("   \n", all_on).empty());

    std::string big = "He have it.";
    // One byte over the limit. The fault at the start is still there, so an empty result means
    // that the checker passed over the whole text. The closing "x" puts the long run of spaces
    // between two words for the basic check below.
    big.resize(kMaxCheckedGrammarBytes + 1, ' ');
    big.back() = 'x';
    EXPECT_TRUE(english_checker_findings(big, all_on).empty());
    std::string limit = "He have it.";
    // Exactly the limit is still checked, and the filler letters add no finding of their own.
    limit.resize(kMaxCheckedGrammarBytes, 'x');
    EXPECT_EQ(english_checker_findings(limit, all_on).size(), 1U);
    // The basic checks still run on the big text.
    const auto basic = english_grammar_findings(big);
    EXPECT_TRUE(
        std::any_of(basic.begin(), basic.end(), [](const GrammarFinding& f) { return f.message == "Extra space"; }));
}

TEST(EnglishChecker, ArticleLintsNextToLettersDigitsOrMarksAreDropped)
{
    // "A" as a grade or a label ("A-level", "A.") is not the article.
    for (std::string_view text : {"She got an A-level.", "Grade A. apple", "x-A orange"}) {
        // The three texts put a hyphen after the letter, a full stop after it, and a hyphen before
        // it.
        SCOPED_TRACE(text);
        // A finding does not carry the id of its rule, so the article rule is recognised by its
        // description. Other findings are allowed here.
        for (const GrammarFinding& f : english_checker_findings(text, all_on))
            EXPECT_NE(f.message, builtin_rule_info("en.AnA")->description);
    }
    // An ordinary article with spaces around it has to survive; otherwise dropping every article
    // lint would pass the loop above.
    const auto kept = english_checker_findings("She ate a orange.", all_on);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].suggestions, std::vector<std::string>{"an"});
}

TEST(EnglishChecker, CheckerFindingsOverlappingABasicOneGiveWay)
{
    // "a orange" is found by both; the basic finding stays and the checker's goes.
    const std::string text = "She ate a orange. He have it.";
    const auto findings = english_grammar_findings(text);
    // The message of the first finding shows which source won, since both suggest "an". The lint
    // in the second sentence overlaps nothing and is kept, and the result runs in text order
    // across both sources.
    EXPECT_EQ(described(text, findings),
              (std::vector<std::string>{kArticleAn + "|a|an", "The verb does not agree with the pronoun.|have|has"}));
}

TEST(EnglishChecker, EnglishSwitchStopsGrammarButNotTheRuleTest)
{
    // The call comes first, and the state is asked only if it returns false. Either way the test
    // goes on only after a true result or with English off.
    ASSERT_TRUE(set_grammar_switches(false, true, {}) || !english_grammar_enabled());
    // The sentence holds a fault for each source, "He have" for the checker and "the the" for the
    // basic checks, so both have to be silent.
    EXPECT_TRUE(english_grammar_findings("He have it the the end.").empty());
    // The language switch and the switches of single rules are separate: a rule still counts as
    // enabled while English as a whole is off.
    EXPECT_TRUE(is_builtin_rule_enabled("en.AnA"));
    (void)set_grammar_switches(true, true, {});
    // The switches outlive this test, so English has been turned on again above; tests that run
    // later depend on it. A finding here confirms that the change took effect.
    EXPECT_FALSE(english_grammar_findings("He have it.").empty());
}

}
}
