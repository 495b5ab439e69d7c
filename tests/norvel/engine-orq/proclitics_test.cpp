// The proclitic splits of a typed word and the comparisons made after them.
#include "engines/engine-orq/text/proclitics.h"

#include <gtest/gtest.h>

namespace calvera::orq::text {
namespace {

TEST(Proclitics, Segmentations)
{
    struct Case {
        const char* word;
        std::vector<ProcliticSplit> splits;
    };
    const Case cases[] = {
        {"وَالكِتَابُ", {{{"وَ"}, "الكِتَابُ", false}}},
        // The bare first-pass split و + بالكتاب is not given, but it feeds the second pass.
        {"وبالكتاب", {{{"و", "ب"}, "الكتاب", true}}},
        {"بيت", {}},
        {"بَيت", {}},  // ba expects a kasra
        {"للكتاب", {{{"ل"}, "الكتاب", true}}},
        {"وَلْ", {}},
        {"بِكِتَابٍ", {{{"بِ"}, "كِتَابٍ", true}}},
        {"فَلِلْبَيْتِ", {{{"فَ"}, "لِلْبَيْتِ", false}, {{"فَ", "لِ"}, "الْبَيْتِ", true}, {{"فَ", "لِ"}, "لْبَيْتِ", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(split_proclitics(c.word), c.splits);
    }
}

TEST(Proclitics, ComparisonsAfterTheProclitics)
{
    EXPECT_TRUE(matches_after_proclitics("وبالكتاب", "الكتاب", MatchMode::WordIs));
    EXPECT_FALSE(matches_after_proclitics("وبالكتاب", "الكتاب", MatchMode::WordEnds));
    EXPECT_TRUE(matches_after_proclitics("للكتاب", "الكتاب", MatchMode::WordIs));
    EXPECT_TRUE(matches_after_proclitics("وَكِتَابٌ", "كتاب", MatchMode::WordStarts));
    EXPECT_FALSE(matches_after_proclitics("متاب", "تاب", MatchMode::WordIs));
    // Any leading proclitic letter is tried, so a word-initial ka can be read off: the caller decides.
    EXPECT_TRUE(matches_after_proclitics("كتاب", "تاب", MatchMode::WordIs));
    EXPECT_FALSE(matches_after_proclitics("وكتاب", "", MatchMode::WordIs));
    EXPECT_TRUE(is_proclitic_prefix("وسيكتب", "وس"));
    EXPECT_FALSE(is_proclitic_prefix("وسيكتب", "وب"));
    EXPECT_FALSE(is_proclitic_prefix("و", "و"));
    EXPECT_FALSE(is_proclitic_prefix("وسيكتب", "وسي"));
    EXPECT_TRUE(is_proclitic_prefix("بِالْقَلَمِ", "ب"));
}

TEST(Proclitics, StemKeys)
{
    EXPECT_EQ(stem_keys(split_cells("كَتَبَتْ"), false), (std::vector<std::string>{"كَتَبَت", "كَتَبَة"}));
    EXPECT_EQ(stem_keys(split_cells("شَّمْسُ"), true), (std::vector<std::string>{"شَمْس"}));
    EXPECT_EQ(stem_keys(split_cells("شَّمْسُ"), false), (std::vector<std::string>{normalize_token("شَّمْس")}));
    EXPECT_EQ(stem_keys(split_cells("بُ"), false), (std::vector<std::string>{"ب"}));
    EXPECT_EQ(stem_keys({}, false), (std::vector<std::string>{""}));
}

}
}
