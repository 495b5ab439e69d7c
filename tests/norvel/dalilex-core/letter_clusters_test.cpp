#include "engines/dalilex-core/text/letter_clusters.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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

// The comparison as the letter clusters spell it: leading marks within leading marks, then the
// same letters with each one's marks within the other's.
bool agree_by_clusters(std::string_view partial, std::string_view full)
{
    auto a = letter_clusters(partial);
    auto b = letter_clusters(full);
    const auto marks_within = [](const std::string& inner, const std::string& outer) {
        for (char32_t m : to_chars(inner)) {
            std::string one;
            append_char(one, m);
            if (outer.find(one) == std::string::npos)
                return false;
        }
        return true;
    };
    const LetterCluster none;
    const bool lead_a = !a.empty() && a.front().base == 0;
    const bool lead_b = !b.empty() && b.front().base == 0;
    if (!marks_within(lead_a ? a.front().marks : none.marks, lead_b ? b.front().marks : none.marks))
        return false;
    const std::size_t start_a = lead_a ? 1 : 0;
    const std::size_t start_b = lead_b ? 1 : 0;
    if (a.size() - start_a != b.size() - start_b)
        return false;
    for (std::size_t i = 0; i + start_a < a.size(); ++i)
        if (a[i + start_a].base != b[i + start_b].base || !marks_within(a[i + start_a].marks, b[i + start_b].marks))
            return false;
    return true;
}

// Every mark, on a letter and before the first letter, alone and beside others, against every other
// mark, and texts with malformed bytes or a NUL: the forms agree exactly where the clusters say so.
TEST(VocalizedForms, EveryMarkIsToldFromEveryOther)
{
    std::vector<char32_t> marks;
    for (char32_t c = 0x0600; c <= 0x06FF; ++c)
        if (is_arabic_mark(c))
            marks.push_back(c);
    ASSERT_FALSE(marks.empty());
    for (char32_t m : marks) {
        for (char32_t n : marks) {
            const std::u32string pairs[][2] = {
                {std::u32string(U"ب") + m, std::u32string(U"ب") + n},
                {std::u32string(U"ب") + m, std::u32string(U"ب") + n + m},
                {std::u32string(1, m) + U"ب", std::u32string(1, n) + U"ب"},
                {std::u32string(1, m) + U"ب", std::u32string(1, n) + U"ب" + m},
                {std::u32string(U"كت") + m + U"ب", std::u32string(U"كَت") + n + U"بَ"},
            };
            for (const auto& [partial, full] : pairs) {
                const bool expected = agree_by_clusters(u8(partial), u8(full));
                EXPECT_EQ(vocalized_forms_agree(u8(partial), u8(full)), expected) << u8(partial) << " / " << u8(full);
            }
            // A mark agrees with itself and with no other.
            EXPECT_EQ(vocalized_forms_agree(u8(pairs[0][0]), u8(pairs[0][1])), m == n) << u8(pairs[0][0]) << " / " << u8(pairs[0][1]);
        }
    }

    const std::pair<std::string, std::string> odd[] = {
        {"\xD9", "\xD9"},
        {"\xD9\x8E", "\xD9"},
        {"\xFF\xD9\x8E", "\xFE\xD9\x8E"},
        {std::string("\0\xD9\x8E", 3), std::string("\0\xD9\x8E\xD9\x91", 5)},
        {std::string("\0", 1), ""},
        {"\xD9\x8E", std::string("\0\xD9\x8E", 3)},
    };
    for (const auto& [partial, full] : odd)
        EXPECT_EQ(vocalized_forms_agree(partial, full), agree_by_clusters(partial, full)) << partial << " / " << full;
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
