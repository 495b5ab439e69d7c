/*
 * Checks how grammar findings for one paragraph depend on its language runs. Each run covers a
 * half-open range of byte offsets, and text outside the runs takes the default language passed to
 * proof_paragraph. The helpers turn grammar on and reduce the findings to short strings, so a case
 * can list what it expects. The closing tests cover the grammar switch and the reduction of
 * language tags to a primary code.
 */
#include "proof/paragraph_proofing.h"

#include <gtest/gtest.h>

namespace calvera::proof {
namespace {

// Writes each grammar finding as its language, a colon and the text it covers, leaving out other
// kinds. In the mixed sample below, a finding over bytes 4 to 11 becomes "en:ist ist".
std::vector<std::string> grammar_texts(std::string_view text, const ParagraphProofing& p)
{
    std::vector<std::string> out;
    for (const GrammarFinding& f : p.findings) {
        if (f.kind == FindingKind::Grammar)
            out.push_back(f.lang + ":" + std::string(text.substr(f.start, f.end - f.start)));
    }
    return out;
}

ParagraphProofing grammar_only(std::string_view text, std::vector<LanguageRun> runs)
{
    return proof_paragraph(text, std::move(runs), "en-US", SpellingOptions{}, true);
}

TEST(ParagraphProofing, GrammarFollowsTheLanguageRuns)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::vector<LanguageRun> runs;
        std::vector<std::string> found;
    };
    // "Das ist ist gut." in German, then English with a repeated word.
    const std::string_view mixed = "Das ist ist gut. It is is fine.";
    // Offsets matter here. The German sentence is 16 bytes long, so the rest falls to the default
    // English. In the touching pair the boundary at 5 lies between the two "is", so the repetition
    // is found only if both runs are checked as one stretch.
    const Case cases[] = {
        {"no runs: the default language", mixed, {}, {"en:ist ist", "en:is is"}},
        {"German run, English gap", mixed, {{0, 16, "de-DE", false}}, {"en:is is"}},
        {"two touching English runs act as one", "It is is fine.", {{0, 5, "en-GB", false}, {5, 14, "en-US", false}},
         {"en:is is"}},
        {"fully covered by another language", "It is is fine.", {{0, 14, "fr-FR", false}}, {}},
        {"a skipped run", "It is is fine.", {{0, 14, "", true}}, {}},
        {"empty runs are dropped", "It is is fine.", {{3, 3, "fr-FR", false}}, {"en:is is"}},
        {"empty text", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grammar_texts(c.text, grammar_only(c.text, c.runs)), c.found);
    }
}

TEST(ParagraphProofing, PunctuationFindingsBelongToTheLetterBeforeThem)
{
    // " ." sits in a French run but follows an English word: English finds it and keeps it.
    const std::string text = "Stop it .";
    // The finding covers bytes 7 to 9, wholly inside the French run, but the last letter before it
    // is the "t" at byte 6, which is English.
    const auto p = grammar_only(text, {{0, 7, "en-US", false}, {7, 9, "fr-FR", false}});
    EXPECT_EQ(grammar_texts(text, p), std::vector<std::string>{"en: ."});
    // The other way round the English finding is anchored in French text and dropped.
    const auto q = grammar_only(text, {{0, 7, "fr-FR", false}, {7, 9, "en-US", false}});
    EXPECT_TRUE(grammar_texts(text, q).empty());
}

TEST(ParagraphProofing, GrammarOnlyWhenAskedAndSortedWithSpelling)
{
    const std::string text = "the end.";
    EXPECT_TRUE(proof_paragraph(text, {}, "en-US", SpellingOptions{}, false).findings.empty());
    const auto p = proof_paragraph(text, {}, "en-US", SpellingOptions{}, true);
    // Must stop the test on a wrong count, because the lines below index the first finding.
    ASSERT_EQ(p.findings.size(), 1U);
    EXPECT_EQ(p.findings[0].message, "Capitalize the first word of a sentence");
    EXPECT_EQ(p.findings[0].suggestions, std::vector<std::string>{"The"});
}

TEST(ParagraphProofing, LanguageCodesAreThePrimarySubtag)
{
    EXPECT_EQ(proof_language_of("en-GB"), "en");
    // An underscore separates subtags just as a hyphen does, and capitals are lowered.
    EXPECT_EQ(proof_language_of("PT_br"), "pt");
    EXPECT_EQ(proof_language_of(""), "");
    EXPECT_FALSE(grammar_findings_for_language("He have it.", "EN").empty());
    // The same faulty sentence gives nothing under "bg", so the language decides whether the
    // English rules run.
    EXPECT_TRUE(grammar_findings_for_language("He have it.", "bg").empty());
}

}
}
