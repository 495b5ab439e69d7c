#include "engines/dalilex-core/text/letter_clusters.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace {

using namespace calvera::dalilex::text;

std::string u8(std::u32string_view chars) { return from_chars(chars); }

TEST(LetterClusters, SplitsBasesAndSortsTheirMarks)
{
    EXPECT_TRUE(letter_clusters("").empty());
    const auto two = letter_clusters(u8(U"\u064E\u0628\u0651\u064F"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (LetterCluster{0, u8(U"\u064E")}));
    EXPECT_EQ(two[1], (LetterCluster{0x0628, u8(U"\u064F\u0651")}));
    const auto once = letter_clusters(u8(U"\u0628\u064E\u064E\u064E"));
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].marks, u8(U"\u064E"));
    const auto latin = letter_clusters("ab c");
    ASSERT_EQ(latin.size(), 4u);
    for (const auto& c : latin)
        EXPECT_TRUE(c.marks.empty());
}

TEST(LetterClusters, JoinAndBases)
{
    const std::string sorted = u8(U"كَتَّبَ");
    EXPECT_EQ(join_clusters(letter_clusters(sorted)), sorted);
    const std::string joined = join_clusters(letter_clusters(u8(U"\u064Eب")));
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined[0], '\0');
    EXPECT_EQ(joined.substr(1), u8(U"\u064Eب"));

    std::string bases;
    append_cluster_bases(letter_clusters(u8(U"\u064Eبِي")), bases);
    EXPECT_EQ(bases, u8(U"بي"));
    std::string none;
    append_cluster_bases({}, none);
    EXPECT_EQ(none, "");
}

TEST(VocalizedForms, PartialAgreesWithFull)
{
    const std::tuple<std::u32string_view, std::u32string_view, bool> cases[] = {
        {U"كتب", U"كَتَبَ", true},
        {U"كَتَبَ", U"كتب", false},
        {U"كُتب", U"كَتَبَ", false},
        {U"", U"", true},
        {U"ب", U"", false},
        {U"كتّب", U"كَتَّبَ", true},
        {U"ب\u0651\u064E", U"ب\u064E\u0651", true},
        {U"\u064Eب", U"ب", false},
        {U"\u064Eب", U"\u064E\u0650ب", true},
        {U"كتاب", U"كِتَابٌ", true},
        {U"كتابٌ", U"كِتَابًا", false},
    };
    for (const auto& [partial, full, agree] : cases)
        EXPECT_EQ(vocalized_forms_agree(u8(partial), u8(full)), agree) << u8(partial) << " / " << u8(full);
}

TEST(VocalizedForms, TidyDropsWhatLongVowelsDoNotCarry)
{
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"يَقُوْلُ", U"يَقُولُ"},
        {U"قِيْلَ", U"قِيلَ"},
        {U"كِتَاَب", U"كِتَاب"},              // a fatha on a medial alef
        {U"اِسْتَخْرَجَ", U"اِسْتَخْرَجَ"},        // the kasra of a word-initial alef stays
        {U"وَاِسْتَخْرَجَ", U"وَاِسْتَخْرَجَ"},
        {U"كِتَابًا", U"كِتَابًا"},            // a final alef keeps its fathatan
        {U"قُرْآَن", U"قُرْآن"},
        {U"مُسْتَشْفَى\u064Eات", U"مُسْتَشْفَيَات"},  // a medial alef maqsura is written as yeh
        {U"فَتى\u064B", U"فَتى\u064B"},       // a final alef maqsura keeps a fathatan
        {U"مُصْطَفَاً", U"مُصْطَفَاً"},          // and so does a final alef
        {U"هُدَى\u064E", U"هُدَى"},
        {U"يَوْم", U"يَوْم"},                 // waw after a fatha keeps its sukun
        {U"مستشفىات", U"مستشفيات"},
        {U"abc", U"abc"},
        {U"", U""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tidy_vocalized_form(u8(in)), u8(out)) << u8(in);
}

TEST(VocalizedForms, HamzaTakesItsSeat)
{
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"كَتَبَ\u0651", U"كَتَبَ\u0651"},          // no hamza: bytes untouched, order too
        {U"ءِسْلَام", U"إِسْلَام"},
        {U"ءَمْر", U"أَمْر"},
        {U"ءُمّ", U"أُمّ"},
        {U"سِءَال", U"سِئَال"},                    // kasra outranks fatha
        {U"مَسْءَلَة", U"مَسْأَلَة"},
        {U"سَمَاءًا", U"سَمَاءً"},                  // after alef: on the line, the last alef goes
        {U"خَطَءًا", U"خَطَأً"},                   // after fatha: on alef, the last alef goes
        {U"شَيْءًا", U"شَيْئًا"},                  // after yeh with sukun: on yeh, the alef stays
        {U"جُزْءًا", U"جُزْءًا"},                  // after a joining letter without vowel
        {U"بَطِيءًا", U"بَطِيئًا"},
        {U"ءَامَنَ", U"آمَنَ"},
        {U"ءَءْمُل", U"آمُل"},
        {U"قَرَءَ", U"قَرَأَ"},
        {U"يَقْرَءُ", U"يَقْرَأُ"},
        {U"شَاطِء", U"شَاطِئ"},
        {U"تَبَاطُء", U"تَبَاطُؤ"},
        {U"مَسْءُول", U"مَسْؤُول"},
        {U"سَءَلَ", U"سَأَلَ"},
        {U"رَءِيس", U"رَئِيس"},
        {U"قِرَاءَة", U"قِرَاءَة"},                 // after alef without vowel, hamza with fatha: on the line
        {U"تَسَاءُل", U"تَسَاؤُل"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(place_hamza_seats(u8(in)), u8(out)) << u8(in);
}

}
