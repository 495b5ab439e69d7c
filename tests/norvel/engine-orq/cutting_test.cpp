// Cutting the article and suffixes where the typed marks prove them.
#include "engines/engine-orq/text/cutting.h"
#include "engines/engine-orq/text/token.h"

#include <gtest/gtest.h>

namespace calvera::orq::text {
namespace {

// Checks helpers that cut letters, suffixes and the article off Arabic words, and helpers that
// reduce a word to its bare skeleton and compare skeletons. Letters are counted together with the
// marks typed after them, so a cut falls between whole letters. Where the marks do not prove a
// cut, the expected answer is nullopt and not a guess. The tests share no state and can run in any
// order.
TEST(Cutting, LettersAndSuffixes)
{
    // Indexes start at 0 and a letter carries its marks: kaf with its kasra is letter 0, so index
    // 1 starts at ta.
    EXPECT_EQ(text_from_letter("كِتَاب", 1), "تَاب");
    // The word has the letters 0 to 3, so index 4 is already past the end.
    EXPECT_EQ(text_from_letter("كِتَاب", 4), std::nullopt);
    EXPECT_EQ(drop_last_letters("كِتَابُهُ", 1), "كِتَابُ");
    // Dropping nothing is refused with nullopt, while dropping all four letters is a valid cut
    // that leaves the empty string.
    EXPECT_EQ(drop_last_letters("كِتَاب", 0), std::nullopt);
    EXPECT_EQ(drop_last_letters("كِتَاب", 4), "");
    // The tatweel and the marks do not count: kaf, ta, alif and ba make 4.
    EXPECT_EQ(letter_count("كِتـَابٌ"), 4u);
    struct Case {
        const char* host;
        // The mark that the stem's last letter has to carry; nullopt asks for none.
        std::optional<char32_t> before;
        const char* suffix;
        std::optional<std::string> stem;
    };
    const Case cases[] = {
        {"", std::nullopt, "", ""},
        {"كَتَبْتُ", kSukun, "تُ", "كَتَبْ"},
        {"كَتَبَتُ", kSukun, "تُ", std::nullopt},  // fatha, not sukun, before the suffix
        {"كَتَبْت", kSukun, "تُ", std::nullopt},   // the suffix's damma is not typed
        {"كَتَبْنَ", kSukun, "نَ", "كَتَبْ"},
        {"كَتَبَتْ", kFatha, "تْ", "كَتَبَ"},
        {"كَتَبَت", kFatha, "تْ", "كَتَبَ"},       // a final sukun may be missing
        {"كَتَبُوا", kDamma, "وا", "كَتَبُ"},
        {"كَتَبُوَا", kDamma, "وا", std::nullopt},  // a fatha on the long waw
        {"كتبتما", std::nullopt, "تُمَا", std::nullopt},
        {"كَتَبْتُمَا", kSukun, "تُمَا", "كَتَبْ"},
        {"تا", std::nullopt, "تا", std::nullopt},  // nothing would be left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " - " + c.suffix);
        EXPECT_EQ(strip_suffix(c.host, c.before, c.suffix), c.stem);
    }
}

TEST(Cutting, TheArticle)
{
    EXPECT_EQ(strip_article("الْكِتَابُ"), "كِتَابُ");
    EXPECT_EQ(strip_article("الشَّمْسُ"), "شَمْسُ");
    EXPECT_EQ(strip_article("الكتاب"), "كتاب");
    EXPECT_EQ(strip_article("الشمس"), std::nullopt);  // the assimilation shadda is missing
    EXPECT_EQ(strip_article("ٱلْقَمَرُ"), "قَمَرُ");
    // The shadda sits on the lam itself, so this lam is not cut as an article.
    EXPECT_EQ(strip_article("الَّذِي"), std::nullopt);
    EXPECT_EQ(strip_article("الم"), std::nullopt);
    // A kasra on the lam rules the article out.
    EXPECT_EQ(strip_article("الِكتاب"), std::nullopt);
    EXPECT_TRUE(is_sun_letter(U'ش'));
    EXPECT_FALSE(is_sun_letter(U'ق'));
    // Only the first letter loses its shadda; the one on dal stays.
    EXPECT_EQ(drop_first_shadda("شَّدَّ"), "شَدَّ");
}

}
}

namespace calvera::orq::text {
namespace {

TEST(Skeleton, LettersAndSmallTests)
{
    EXPECT_EQ(lookup_skeleton("إِنَّ"), "ان");
    EXPECT_EQ(lookup_skeleton("مُوسَىٰ"), "موسي");
    // The hamza over alif is folded to a bare alif, but the one on waw is kept.
    EXPECT_EQ(lookup_skeleton("أُؤْمِنُ"), "اؤمن");
    EXPECT_EQ(lookup_skeleton("ـَُّ"), "");
    EXPECT_EQ(lookup_skeleton("abc 12"), "abc 12");
    EXPECT_TRUE(skeleton_matches("كِتَابٌ", "كتاب"));
    // Unlike lookup_skeleton, this comparison does not fold the hamza of the alif.
    EXPECT_FALSE(skeleton_matches("أَب", "اب"));
    // The second argument has to be bare already; a mark in it prevents the match.
    EXPECT_FALSE(skeleton_matches("كتاب", "كِتاب"));
    const std::vector<std::string> candidates{"ه", "ها", "هم", "كم"};
    EXPECT_EQ(longest_suffix("كتابهم", candidates), "هم");
    // The suffix does match here, but it would leave a single letter.
    EXPECT_EQ(longest_suffix("به", candidates), std::nullopt);
    // Both candidates end the word; the longer one wins although it is listed second.
    EXPECT_EQ(longest_suffix("كتابكم", std::vector<std::string>{"كم", "بكم"}), "بكم");
    EXPECT_EQ(longest_suffix("كتابها", std::vector<std::string>{"ها", "با"}), "ها");
    EXPECT_EQ(governed_category(std::string("genitive")), 0);
    EXPECT_EQ(governed_category(std::string("genitive-object")), 0);
    EXPECT_EQ(governed_category(std::string("ism:accusative")), 0);
    EXPECT_EQ(governed_category(std::string("jussive")), 1);
    // A longer name is not always read like its beginning: jussive gives 1, but jussive-two falls
    // to 2, the same as no value.
    EXPECT_EQ(governed_category(std::string("jussive-two")), 2);
    EXPECT_EQ(governed_category(std::nullopt), 2);
    const std::vector<std::optional<std::string>> weak{std::nullopt, std::string("ism-maqsur")};
    const std::vector<std::optional<std::string>> strong{std::string("triptote")};
    // One weak declension is enough, even beside a reading that has none.
    EXPECT_TRUE(has_weak_declension(weak));
    EXPECT_FALSE(has_weak_declension(strong));
    EXPECT_EQ(marks_with_dagger_as_fatha({0x0670, kKasra}), (std::vector<char32_t>{kFatha, kKasra}));
}

}
}
