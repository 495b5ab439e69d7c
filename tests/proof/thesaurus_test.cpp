// The built-in thesaurus: the sets a word belongs to, its case, Arabic without vowels and with the
// definite article.

#include "proof/thesaurus.h"

#include <gtest/gtest.h>

namespace calvera::proof {
namespace {

using Words = std::vector<std::string>;

TEST(Thesaurus, EnglishWordsFindTheirSetsInTheWordsCase)
{
    EXPECT_EQ(thesaurus_synonyms("happy"), (Words{"glad", "cheerful", "content", "pleased"}));
    EXPECT_EQ(thesaurus_synonyms("Happy"), (Words{"Glad", "Cheerful", "Content", "Pleased"}));
    EXPECT_EQ(thesaurus_synonyms("MAIL"), (Words{"POST", "LETTERS", "CORRESPONDENCE"}));
    // A word of two sets gets both, each word once, in the data's order.
    const Words poor = thesaurus_synonyms("poor");
    ASSERT_GE(poor.size(), 6u);
    EXPECT_EQ(poor.front(), "bad");
    EXPECT_NE(std::find(poor.begin(), poor.end(), "needy"), poor.end());
    EXPECT_TRUE(thesaurus_synonyms("zzqxw").empty());
    EXPECT_TRUE(thesaurus_synonyms("").empty());
}

TEST(Thesaurus, ArabicWordsMatchWithoutVowelsAndWithTheArticle)
{
    const Words student{"\u062a\u0644\u0645\u064a\u0630", "\u062f\u0627\u0631\u0633"};  // تلميذ، دارس
    EXPECT_EQ(thesaurus_synonyms("\u0637\u0627\u0644\u0628"), student);                   // طالب
    EXPECT_EQ(thesaurus_synonyms("\u0637\u064e\u0627\u0644\u0650\u0628\u064c"), student);  // طَالِبٌ
    // الطالب: the article goes onto each answer.
    EXPECT_EQ(thesaurus_synonyms("\u0627\u0644\u0637\u0627\u0644\u0628"),
              (Words{"\u0627\u0644\u062a\u0644\u0645\u064a\u0630", "\u0627\u0644\u062f\u0627\u0631\u0633"}));
    EXPECT_TRUE(thesaurus_synonyms("\u0627\u0644\u0645\u062f\u0631\u0633\u0629").empty());  // المدرسة: none kept
}

TEST(Thesaurus, TheDataFormSkipsCommentsAndOtherLanguages)
{
    constexpr std::string_view kText = "# a note\r\nen\tone|two\r\nfr\tone|un\nen\tthree|one|two\n";
    EXPECT_EQ(thesaurus_synonyms_in(kText, "one"), (Words{"two", "three"}));
    EXPECT_EQ(thesaurus_synonyms_in(kText, "un"), Words{});
}

}
}
