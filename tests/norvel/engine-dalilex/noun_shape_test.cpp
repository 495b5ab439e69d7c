#include "engines/engine-dalilex/dataset/noun_shape.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera::dalilex::dataset;

TEST(TriptoteShape, ConfirmsOnlyStemsWithoutDiptoteOrWeakShapes)
{
    struct Case {
        const char* stem;
        const char* root;
        bool expected;
    };
    const Case cases[] = {
        {"كِتَاب", "كتب", true},
        {"كتاب", "كتب", false},          // letters without their vowels
        {"كِتَابًا", "كتب", true},        // tanween on alef cut before the cluster tests
        {"عَصًا", "عصو", false},          // the same ending on a weak root
        {"مَسَاجِد", "سجد", false},       // مَفَاعِل
        {"مَفَاتِيح", "فتح", false},      // مَفَاعِيل
        {"صَيَادِلَة", "صدل", true},      // the plural shape with teh marbuta after it
        {"دَوَابّ", "دبب", false},        // فَوَاعّ: a doubled letter after alef
        {"أَحْمَر", "حمر", false},        // أَفْعَل
        {"عَطْشَان", "عطش", false},       // فَعْلَان
        {"عُمَر", "عمر", false},          // فُعَل
        {"كُتُب", "كتب", true},
        {"قَاضِي", "قضي", false},         // a final yeh without shadda
        {"قَاضٍ", "قضي", false},          // kasratan on a weak root
        {"عَدُوّ", "عدو", true},
        {"رَئِيس", "رأس", true},
        {"صَحْرَاء", "صحر", false},       // ending in alef and hamza
        {"هُدَى", "هدي", false},
        {"ضَمَان", "ضمن", true},          // alef and nun not after sukun and fatha
        {"سُلْطَان", "سلط", false},       // after them the stem is left unconfirmed, whatever its first vowel
        {"مُسْتَشْفَيَان", "شفي", true},
        {"ب", "", false},
        {"", "كتب", false},
        {"unknown", "كتب", false},
        {"ّكَتْب", "كتب", false},          // a mark before the first letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(triptote_shape(c.stem, c.root), c.expected) << c.stem;
}

TEST(BrokenPluralClass, TheMatchingDraftsMustAgree)
{
    const PluralDraft kutub{"1E2E3", "triptote", ""};
    const PluralDraft kutub_diptote{"1E2E3", "diptote", ""};
    const PluralDraft kutub_defective{"1E2E3", "diptote", "منقوص"};
    const PluralDraft kitab{"1A2Qا3", "triptote", ""};
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {kitab, kutub}), "triptote");
    // The stem may carry fewer marks than the template, never others.
    EXPECT_EQ(broken_plural_class("كتب", "كتبٌ", {kutub}), "triptote");
    EXPECT_EQ(broken_plural_class("كتب", "كُتَبٌ", {kutub}), std::nullopt);
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {kutub, kutub_diptote}), std::nullopt);
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {kutub_diptote, kutub_defective}), std::nullopt);
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {kutub_defective}), "defective_diptote");
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {kutub_diptote, kutub_diptote}), "diptote");
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {PluralDraft{"1E2E3", "n/a", ""}}), std::nullopt);
    EXPECT_EQ(broken_plural_class("", "كُتُبٌ", {kutub}), std::nullopt);
    EXPECT_EQ(broken_plural_class("كتب", "كُتُبٌ", {}), std::nullopt);
}

}
