// The case certificate of a word after role assignment: the case its role requires, the mood an
// adjacent particle governs, or the code and explanation of why nothing is established.
#include "engines/engine-orq/roles/certificate.h"

#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/rules/endings.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

using testing_support::closed_lists;
using testing_support::seed_pack;
using testing_support::seed_valence;

RoleAnalysis analysed(std::string_view sentence)
{
    std::vector<LatticeToken> tokens;
    for (const auto& word : sentence_tokens(sentence))
        tokens.push_back(lattice_token(seed_pack(), seed_valence(), word, provider::default_rule_switches()));
    const LatticeView view(tokens);
    return assign_roles(view, closed_lists(), provider::default_rule_switches());
}

std::string code_text(const CaseCertificate& c) { return std::string(rules::verdict_code_text(c.code)); }

TEST(CaseCertificate, WhatEstablishesTheCaseOrMood)
{
    struct Case {
        const char* sentence;
        std::size_t token;
        const char* code;
        std::uint8_t case_or_mood;
        std::optional<std::size_t> governor;
        const char* explanation;
    };
    const Case cases[] = {
        // The preposition governs the word it is written with.
        {"كَتَبَ الطَّالِبُ بِالْقَلَمِ", 2, "CERT-GOV", 2, 2, "case required by the unanimous Certain role"},
        {"قَرَأَ الطَّالِبُ كِتَابَ الْمُعَلِّمِ", 3, "CERT-IDAFA", 2, 2, "case required by the unanimous Certain role"},
        // Subject and object decided by their typed marks.
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", 1, "CERT-ORDER", 0, 0, "case required by the unanimous Certain role"},
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", 2, "CERT-ORDER", 1, 0, "case required by the unanimous Certain role"},
        {"الطَّالِبُ مُجْتَهِدٌ", 0, "CERT-ROLE", 0, std::nullopt, "case required by the unanimous Certain role"},
        {"لَنْ يَذْهَبَ", 1, "CERT-GOV", 3, 0, "Certain adjacent mood governor and unanimous imperfect readings"},
        {"لَمْ يَذْهَبْ", 1, "CERT-GOV", 4, 0, "Certain adjacent mood governor and unanimous imperfect readings"},
        // An adjective takes its noun's case: its own role establishes none.
        {"كَتَبَ الطَّالِبُ الدَّرْسَ الْجَدِيدَ", 3, "NO-NOMINAL-CASE", 255, std::nullopt, "Certain role carries no independent nominal case"},
        {"يَا رَجُلُ", 1, "A13", 255, std::nullopt, "Abstain(A13)"},
        {"فَتَحَ الولد الباب", 1, "A4", 255, std::nullopt, "Abstain(A4)"},
        {"الطَّالِبَ مُجْتَهِدٌ", 0, "A41", 255, std::nullopt, "Abstain(A41)"},
        {"كتب الطالب الدرس", 0, "A6", 255, std::nullopt, "GardenPath(\"كتب\")"},
        // A word the pack does not know, whatever the reasons say.
        {"كَتَبَ زرقمٌ", 1, "R1", 255, std::nullopt, "no pack reading for this unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sentence) + " @" + std::to_string(c.token));
        const RoleAnalysis a = analysed(c.sentence);
        const CaseCertificate cert = case_certificate(a.tokens, *closed_lists(), a.verdicts, a.reason, c.token);
        EXPECT_EQ(code_text(cert), c.code);
        EXPECT_EQ(cert.case_or_mood, c.case_or_mood);
        EXPECT_EQ(cert.open, c.case_or_mood == 255);
        EXPECT_EQ(cert.governor, c.governor);
        EXPECT_EQ(cert.explanation, c.explanation);
        EXPECT_EQ(cert.origin, "rule");
    }
}

TEST(CaseCertificate, SentenceReasonAndLetterEndings)
{
    const RoleAnalysis a = analysed("حَضَرَ الْمُعَلِّمُونَ");
    // Past the end of the verdicts of a sentence that abstained as a whole.
    const CaseCertificate cap = case_certificate(a.tokens, *closed_lists(), {}, Reason::of(Reason::Kind::Cap), 1);
    EXPECT_EQ(code_text(cap), "A2");
    EXPECT_EQ(cap.explanation, "Cap");
    EXPECT_TRUE(cap.open);
    // An undecided nominal whose sound plural ending allows only the nominative.
    std::vector<TokenVerdict> verdicts(a.tokens.size());
    verdicts[1].letter_cases = letter_cases(a.tokens[1]);
    ASSERT_EQ(verdicts[1].letter_cases, (std::set<Case>{Case::Nominative}));
    const CaseCertificate letter = case_certificate(a.tokens, *closed_lists(), verdicts, std::nullopt, 1);
    EXPECT_EQ(code_text(letter), "CERT-LETTER");
    EXPECT_EQ(letter.case_or_mood, 0);
    EXPECT_EQ(letter.bases, (std::vector<Basis>{Basis{Basis::Kind::LetterEnding, {}}}));
    EXPECT_EQ(letter.explanation, "one case allowed by a Certain letter ending");
    verdicts[1].letter_cases.clear();
    const CaseCertificate none = case_certificate(a.tokens, *closed_lists(), verdicts, std::nullopt, 1);
    EXPECT_EQ(code_text(none), "R0");
    EXPECT_EQ(none.explanation, "no explicit rule establishes a case or mood");
    EXPECT_EQ(none.declinability, Declinability::Declinable);
}


TEST(CaseCertificate, EachWordTakesTheCertificateOfItsLastReading)
{
    const RoleAnalysis a = analysed("كَتَبَ الطَّالِبُ الدَّرْسَ");
    // Tokens 0 and 1 came from word 0, token 2 from word 2; word 1 had no reading.
    const auto certs = last_reading_per_token(a, {0, 0, 2}, 3);
    ASSERT_EQ(certs.size(), 3u);
    EXPECT_EQ(certs[0].case_or_mood, 0);  // token 1, the subject
    EXPECT_EQ(code_text(certs[1]), "R1");
    EXPECT_EQ(certs[2].case_or_mood, 1);  // token 2, the object
}
}
}
