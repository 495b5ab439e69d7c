/*
 * Checks what is read out of font names, language tags and character codes, and how many faces a
 * font file's bytes hold. Most tests are tables of inputs with the exact answer expected, and the
 * near misses among them mark where a rule stops. The face tests use built-in fonts, a collection
 * made from one, and bytes that are no complete font; those last must give an empty answer and not
 * an error.
 */
#include "fonts/names.h"

#include "fixtures.h"
#include "fonts/font_files.h"

#include <gtest/gtest.h>

namespace calvera::fonts {
namespace {

TEST(StyleNames, WeightSlantAndRegularity)
{
    struct Case {
        std::string_view style;
        float weight;
        bool italic;
        // Lower is nearer to a plain upright face. The value is the distance from weight 400, plus
        // 1000 for a slanted style: "UltraLight Italic" gives 200 + 1000 = 1200. Regular and Book
        // get -1, which puts them before other upright styles of weight 400, such as Condensed
        // with 0.
        float regularity;
    };
    // "It" means italic only as a word of its own, so "Italo" stays upright.
    const Case cases[] = {
        {"Regular", 400, false, -1},
        {"Book", 400, false, -1},
        {"Extra Bold", 800, false, 400},  // the space goes before the keyword search
        {"extra-bold", 800, false, 400},
        {"UltraLight Italic", 200, true, 1200},
        {"Semi Bold", 600, false, 200},  // Debian's Inter names its SemiBold so
        {"SemiBold", 600, false, 200},
        {"Bold Italic", 700, true, 1300},
        {"It", 400, true, 1000},
        {"Italo", 400, false, 0},
        {"Oblique", 400, true, 1000},
        {"Hairline", 100, false, 300},
        {"Black", 900, false, 500},
        {"Medium", 500, false, 100},
        {"Condensed", 400, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(style_weight(c.style), c.weight);
        EXPECT_EQ(style_is_italic(c.style), c.italic);
        EXPECT_EQ(style_regularity(c.style), c.regularity);
    }
    // Case, spaces and hyphens are dropped, so every spelling of a style compares equal.
    EXPECT_EQ(normalized_style("Semi Bold"), "semibold");
    EXPECT_EQ(normalized_style("SEMI-BOLD"), "semibold");
}

TEST(StyleNames, FamilyWithStyleWords)
{
    // Words such as Condensed, SemiBold and Medium become part of the family name, while Regular,
    // Bold and Italic are left out, as are axis settings in braces. Runs of spaces shrink to one.
    EXPECT_EQ(family_with_style_words("Noto Sans", "Condensed SemiBold Italic"), "Noto Sans Condensed SemiBold");
    EXPECT_EQ(family_with_style_words("Arial", "Narrow Bold"), "Arial Narrow");
    EXPECT_EQ(family_with_style_words("Inter", "Bold Italic"), "Inter");
    EXPECT_EQ(family_with_style_words("Inter", "Regular{wght:650}"), "Inter");
    EXPECT_EQ(family_with_style_words("Inter", " Display  Medium "), "Inter Display Medium");
}

TEST(LanguageMatches, ChineseScriptsAndRegions)
{
    struct Case {
        std::string_view a;
        std::string_view b;
        bool matches;
    };
    // Chinese is compared by script: "zh-Hant-TW" and "zh_tw" are both traditional, and plain "zh"
    // counts as simplified, so it matches "zh-CN" but not "zh-HK". For other languages the region
    // is ignored. A tag with no primary language matches nothing, not even itself.
    const Case cases[] = {
        {"zh-Hant-TW", "zh_tw", true}, {"zh", "zh-CN", true},  {"zh", "zh-HK", false}, {"zh-HK", "zh-Hans", false},
        {"pt-BR", "pt", true},         {"en", "fr", false},    {"", "en", false},      {"-x", "-x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(language_matches(c.a, c.b), c.matches);
    }
}

TEST(ArabicOrRtl, ClassesAndBlocks)
{
    EXPECT_TRUE(is_arabic_or_rtl(0x0627));   // alef (AL)
    EXPECT_TRUE(is_arabic_or_rtl(0x05D0));   // Hebrew alef (R)
    EXPECT_TRUE(is_arabic_or_rtl(0x0663));   // Arabic-Indic digit (AN), by its block
    EXPECT_TRUE(is_arabic_or_rtl(0x064E));   // fatha (NSM), by its block
    EXPECT_TRUE(is_arabic_or_rtl(0xFEFB));   // presentation form
    EXPECT_FALSE(is_arabic_or_rtl('A'));
    EXPECT_FALSE(is_arabic_or_rtl(0x0915));  // Devanagari ka
    // Ranks count from 0, and the lower-case spelling shows that case doesn't matter.
    EXPECT_EQ(arabic_family_rank("noto naskh arabic"), 0u);
    EXPECT_EQ(arabic_family_rank("Vazirmatn"), 3u);
    EXPECT_EQ(arabic_family_rank("DejaVu Sans"), 7u);
    EXPECT_EQ(arabic_family_rank("Amiri"), 8u);
}

TEST(DescribeFaces, BuiltInFilesNameThemselves)
{
    auto regular = describe_faces(builtin_fonts()[0].data, 0);
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(regular[0].family, "Source Sans 3");
    EXPECT_EQ(regular[0].style, "Regular");
    EXPECT_TRUE(regular[0].variations.empty());
    EXPECT_FALSE(regular[0].is_cjk);
    // Index 1 of a single font names no face, and bytes that are no font name none.
    EXPECT_TRUE(describe_faces(builtin_fonts()[0].data, 1).empty());
    std::vector<std::uint8_t> junk(200, 0x41);
    EXPECT_TRUE(describe_faces(junk, 0).empty());
    EXPECT_EQ(count_faces(junk), 0u);
    EXPECT_EQ(count_faces(builtin_fonts()[0].data), 1u);
}

TEST(CountFaces, CollectionsDeclareTheirCount)
{
    auto font = fixtures::builtin_bytes(12);
    // Three faces are counted from one font, so the count is the one the collection's header
    // declares.
    EXPECT_EQ(count_faces(fixtures::make_collection(font, 3)), 3u);
    // A header that claims more offsets than the data holds counts no face at all.
    std::vector<std::uint8_t> cut = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 12};
    // The header declares nine fonts, whose offsets would need 36 bytes after the first 12, but
    // only 4 are there.
    EXPECT_EQ(count_faces(cut), 0u);
}

TEST(MergeRanges, SortsAndJoinsAdjacentRanges)
{
    // Both ends of a range belong to it, so {1, 3}, {4, 4}, {5, 9} and {10, 12} touch and join
    // into {1, 12}. Nothing covers 13 to 19, so {20, 30} stays apart.
    EXPECT_EQ(merge_ranges({{5, 9}, {1, 3}, {4, 4}, {20, 30}, {10, 12}}),
              (std::vector<CodeRange>{{1, 12}, {20, 30}}));
    // The first range ends at the largest 32-bit value. Adding 1 to that end to look for a
    // neighbour would wrap to 0 and leave {5, 6} as a range of its own.
    EXPECT_EQ(merge_ranges({{0, 4294967295u}, {5, 6}}), (std::vector<CodeRange>{{0, 4294967295u}}));
    EXPECT_TRUE(merge_ranges({}).empty());
}

}
}
