/*
 * Checks the building blocks for phrase rules around "there": building the word alternatives,
 * matching one against a list of words, making replacement texts and finding verbs that disagree
 * in number. An alternative is a fixed run of words plus a tail function, which gets the position
 * after those words and answers with the end of the match or refuses. Positions are indexes into
 * the word list, not bytes.
 */
#include "proof/rules/phrase_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::proof {
namespace {

TEST(PhrasePatterns, ThereAlternativesFollowTheTableWithTheirNumbersTail)
{
    // These tails accept anything and return the position they get. Only their identity matters
    // here, since the test compares pointers.
    auto singular = std::make_shared<const PhraseTail>([](std::span<const std::string>, std::size_t at) { return at; });
    auto plural = std::make_shared<const PhraseTail>([](std::span<const std::string>, std::size_t at) { return at; });
    std::vector<PhraseAlternative> out;
    there_phrase_alternatives(kTherePhrases, singular, plural, out);
    ASSERT_EQ(out.size(), 8u);
    const std::vector<std::vector<std::string_view>> expected{
        {"there", "is"}, {"there", "was"}, {"is", "there"}, {"was", "there"},
        {"there", "are"}, {"there", "were"}, {"are", "there"}, {"were", "there"},
    };
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].words, expected[k]) << k;
        EXPECT_EQ(out[k].tail, k < 4 ? singular : plural) << k;  // one shared tail per number
    }
    // One reference is the local variable and four belong to the singular alternatives, which
    // shows that they share the tail instead of copying it.
    EXPECT_EQ(singular.use_count(), 5);

    std::vector<PhraseAlternative> none;
    there_phrase_alternatives({}, singular, plural, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(singular.use_count(), 5);
    EXPECT_EQ(plural.use_count(), 5);
}

TEST(PhrasePatterns, MatchingAndReplacementTexts)
{
    auto two_more = std::make_shared<const PhraseTail>([](std::span<const std::string> words, std::size_t at) {
        return at + 2 <= words.size() ? std::optional<std::size_t>(at + 2) : std::nullopt;
    });
    PhraseAlternative alternative{{"is", "there"}, two_more};
    const std::vector<std::string> words{"so", "is", "there", "a", "cat"};
    // The two words take indexes 1 and 2, so the tail is asked at 3 and answers 3 + 2 = 5, one
    // past the last word. With four words, 5 is out of range and the tail refuses.
    EXPECT_EQ(match_phrase(alternative, words, 1), 5u);
    EXPECT_EQ(match_phrase(alternative, words, 0), std::nullopt);
    EXPECT_EQ(match_phrase(alternative, std::span(words).first(4), 1), std::nullopt);  // the tail refuses

    const std::vector<std::pair<std::string, std::string>> pairs{{"is", "there"}, {"was", "there"}};
    EXPECT_EQ(reordered_phrase_texts("so", pairs), (std::vector<std::string>{"so there is", "so there was"}));
    // With the flag set, the leading "there" is not doubled: the result is "there is", not "there
    // there is".
    EXPECT_EQ(reordered_phrase_texts("there", pairs, true), (std::vector<std::string>{"there is", "there was"}));

    // "a lot" and "a few" count as plural; "1" as one.
    const std::vector<std::string> plain{"there", "are", "a", "lot", "there", "are", "a", "few", "there", "was", "1"};
    EXPECT_TRUE(there_agreement(plain).empty());
    // "an" after "were there" asks for "was" at index 0; "0" counts as plural, so the "is" at
    // index 5 becomes "are".
    const std::vector<std::string> wrong{"were", "there", "an", "owl", "there", "is", "0", "owls"};
    const auto found = there_agreement(wrong);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].verb, 0u);
    EXPECT_EQ(found[0].right_verb, "was");
    EXPECT_EQ(found[1].verb, 5u);
    EXPECT_EQ(found[1].right_verb, "are");
}

}
}
