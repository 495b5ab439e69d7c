#include "proof/hunspell/english_ranking.h"

#include <gtest/gtest.h>

namespace calvera::proof::hunspell {
namespace {

TEST(EnglishTypoClass, NamesThePlausibleTypo)
{
    struct Case {
        std::u32string_view word;
        std::u32string_view candidate;
        int expected;
    };
    const Case cases[] = {
        {U"lettter", U"letter", 0}, {U"lettxer", U"letter", 4}, {U"teh", U"the", 1},  {U"hte", U"teh", 4},
        {U"lettr", U"letter", 2},   {U"wprd", U"word", 3},      {U"wxrd", U"word", 4}, {U"a", U"q", 3},
        {U"a", U"z", 3},            {U"a", U"x", 4},            {U"q", U"z", 4},       {U"Word", U"word", 4},
        {U"word", U"word", 4},      {U"", U"a", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()) + " / " + std::string(c.candidate.begin(), c.candidate.end()));
        EXPECT_EQ(english_typo_class(c.word, c.candidate), c.expected);
    }
}

TEST(EnglishTypoClass, DistanceCountsASwapAsOneEdit)
{
    EXPECT_EQ(osa_distance(U"teh", U"the"), 1u);
    EXPECT_EQ(osa_distance(U"", U"abc"), 3u);
    EXPECT_EQ(osa_distance(U"kitten", U"sitting"), 3u);
    EXPECT_EQ(osa_distance(U"ca", U"abc"), 3u);  // no edit of a swapped pair again
}

TEST(EnglishRanking, FewestEditsThenTypoThenHunspellOrder)
{
    // "Teh" differs from "the" only in case after lower-casing the word: distance 0 sorts first.
    EXPECT_EQ(rank_english_suggestions("Teh", {"tea", "the", "Teh"}), (std::vector<std::string>{"Teh", "the", "tea"}));
    // Far too long or too distant candidates go, and so do empty ones and repeats.
    EXPECT_EQ(rank_english_suggestions("recieve", {"", "receive", "reverie", "receiver-operated", "receive"}),
              (std::vector<std::string>{"receive"}));
    std::vector<std::string> many;
    for (char c = 'a'; c <= 'z'; ++c)
        many.push_back(std::string("ca") + c);
    EXPECT_EQ(rank_english_suggestions("cax", many).size(), 16u);
}

}
}
