#include "engines/engine-dalilex/engine/spelling_variants.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

std::vector<std::string> texts_of(const std::vector<SpellingVariant>& variants, std::string_view rule)
{
    std::vector<std::string> out;
    for (const auto& v : variants) {
        if (v.rule == rule)
            out.push_back(v.text);
    }
    return out;
}

TEST(SpellingVariants, WordsWithoutVariableLettersHaveNone)
{
    EXPECT_TRUE(spelling_variants("كتب").empty());
    EXPECT_TRUE(spelling_variants("قلم").empty());
    EXPECT_TRUE(spelling_variants("").empty());
}

TEST(SpellingVariants, FinalLettersSwapPastMarksAndPunctuation)
{
    // مدرسه typed for مدرسة, and مستشفي for مستشفى, as they often are.
    EXPECT_EQ(spelling_variants("مدرسه"), (std::vector<SpellingVariant>{{"final_ta_marbuta_ha", "مدرسة"}}));
    EXPECT_EQ(texts_of(spelling_variants("مدرسةٌ"), "final_ta_marbuta_ha"), std::vector<std::string>{"مدرسهٌ"});
    EXPECT_EQ(texts_of(spelling_variants("مدرسة،"), "final_ta_marbuta_ha"), std::vector<std::string>{"مدرسه،"});
    EXPECT_EQ(spelling_variants("مستشفي"), (std::vector<SpellingVariant>{{"final_alif_maqsura_ya", "مستشفى"}}));
    EXPECT_EQ(texts_of(spelling_variants("على"), "final_alif_maqsura_ya"), std::vector<std::string>{"علي"});
}

TEST(SpellingVariants, HamzaSeatsEachOccurrenceInTableOrder)
{
    // سأل: the alif rule first, then the hamza rule without the seat it already gave.
    EXPECT_EQ(spelling_variants("سأل"), (std::vector<SpellingVariant>{{"hamza_seat_alif", "سال"},
                                                                       {"hamza_seat_alif", "سإل"},
                                                                       {"hamza_seat_alif", "سآل"},
                                                                       {"hamza_seat", "سءل"},
                                                                       {"hamza_seat", "سؤل"},
                                                                       {"hamza_seat", "سئل"}}));
    // أسئلة: two hamza letters, the left one first.
    EXPECT_EQ(texts_of(spelling_variants("أسئلة"), "hamza_seat"),
              (std::vector<std::string>{"ءسئلة", "ؤسئلة", "ئسئلة", "أسءلة", "أسألة", "أسإلة", "أسؤلة"}));
    // شىء with alif maqsura before the hamza is شئ.
    EXPECT_EQ(texts_of(spelling_variants("شىء"), "ya_hamza_seat"), std::vector<std::string>{"شئ"});
    EXPECT_EQ(texts_of(spelling_variants("شيء"), "ya_hamza_seat"), std::vector<std::string>{"شئ"});
}

TEST(SpellingVariants, UthmaniSpellings)
{
    // هٰذَا with the small alif: removed and written out, in byte order.
    const auto hadha = spelling_variants("هٰذا");
    ASSERT_GE(hadha.size(), 2u);
    EXPECT_EQ(hadha[0], (SpellingVariant{"uthmani_small_alif", "هاذا"}));
    EXPECT_EQ(hadha[1], (SpellingVariant{"uthmani_small_alif", "هذا"}));
    // ٱلرَّحْمَٰنِ: the wasla becomes alif first; the madda of a first alif stays.
    const std::string rahman = "ٱلرَّحْمَٰنِ";
    const auto variants = spelling_variants(rahman);
    ASSERT_FALSE(variants.empty());
    EXPECT_EQ(variants[0], (SpellingVariant{"uthmani_marks", text::normalize_arabic_marks("الرَّحْمَٰنِ")}));
    EXPECT_EQ(texts_of(spelling_variants("آمن"), "uthmani_marks"), std::vector<std::string>{});
    EXPECT_EQ(texts_of(spelling_variants("مرآة"), "uthmani_marks"), std::vector<std::string>{"مراة"});
    // Every listed text appears once, never the word itself.
    std::set<std::string> seen;
    for (const auto& v : variants) {
        EXPECT_TRUE(seen.insert(v.text).second) << v.text;
        EXPECT_NE(v.text, rahman);
    }
}

TEST(SpellingVariants, ReplaceLetterAt)
{
    EXPECT_EQ(replace_letter_at(U"سأل", 1, U'ئ'), "سئل");
    EXPECT_FALSE(replace_letter_at(U"سأل", 3, U'ئ'));
}

}
