#include "fonts/fallback.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/internal.h"
#include "fonts/matching.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::fonts {
namespace {

FaceRef builtin(FontDb& db, std::string_view family, std::string_view style)
{
    auto f = find_face(db, family, style);
    EXPECT_TRUE(f) << family << " " << style;
    return f;
}

TEST(FallbackKey, ScriptFamilyRank)
{
    struct Case {
        char32_t c;
        std::string_view family;
        std::uint32_t rank;
    };
    const Case cases[] = {
        {0x0915, "Mangal", 1},
        {0x0915, "Noto Sans Devanagari", 3},
        {0x0915, "Shobhika Devanagari", 6},  // named after the script
        {0x0915, "Arial", 7},
        {0x0B95, "Nirmala UI", 0},  // Tamil
        {0x0B95, "Noto Sans Tamil", 1},
        {0x0B95, "Arial", 2},
        {0x0D9A, "Noto Sans Sinhala", 0},
        {0x0D9A, "Arial", 1},
        {0x1A20, "Noto Sans Tai Tham", 0},  // the script's name has a space for its "_"
        {0x0E01, "tahoma", 2},
        {'A', "Arial", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(script_family_rank(c.c, c.family), c.rank);
    }
    EXPECT_TRUE(is_shaped_script_char(0x0627));
    EXPECT_TRUE(is_shaped_script_char(0x1A20));
    EXPECT_FALSE(is_shaped_script_char(0x05D0));
    EXPECT_FALSE(is_shaped_script_char('A'));
    EXPECT_FALSE(is_complex_script(0x4E2D));
}

TEST(FallbackKey, OrderOfCandidates)
{
    auto plain = fixtures::builtin_bytes(0);
    auto no_gsub = plain;
    fixtures::rename_table(no_gsub, "GSUB", "XSUB");
    auto face = [&](std::string family, bool gsub = true) {
        return fixtures::face_from(gsub ? plain : no_gsub, std::move(family));
    };
    auto key = [](char32_t c, const FaceRef& f) { return fallback_key(c, is_shaped_script_char(c), *f); };

    // Arabic and Hebrew letters and Arabic digits rank the right-to-left families first.
    auto naskh = face("noto naskh arabic");
    auto vazir = face("Vazirmatn");
    auto arial = face("Arial");
    auto other = face("Amiri");
    for (char32_t c : {U'\u0627', U'\u05D0', U'\u0663'}) {
        EXPECT_LT(key(c, naskh), key(c, vazir));
        EXPECT_LT(key(c, vazir), key(c, arial));
        EXPECT_LT(key(c, arial), key(c, other));
    }
    // A Latin letter ranks every family 0 and starts with the interface family.
    EXPECT_EQ(key('A', naskh).bidi_family_rank, 0u);
    EXPECT_LT(key('A', face("Source Sans 3")), key('A', naskh));

    // Devanagari: any face with GSUB before any face without, then the script's list.
    auto mangal_plain = face("Mangal", false);
    auto noto_deva = face("Noto Sans Devanagari");
    auto nirmala = face("Nirmala UI");
    EXPECT_LT(key(0x0915, noto_deva), key(0x0915, mangal_plain));
    EXPECT_LT(key(0x0915, face("Arial")), key(0x0915, mangal_plain));
    EXPECT_LT(key(0x0915, nirmala), key(0x0915, noto_deva));
    // Latin does not look at GSUB.
    EXPECT_EQ(key('A', mangal_plain), key('A', noto_deva));

    // Weight distances: 400, 350 and 500 give 0, 50 and 100; upright before italic.
    auto db = open_font_db({});
    EXPECT_EQ(key('A', builtin(*db, "Source Sans 3", "Regular")).weight_distance, 0);
    EXPECT_EQ(key('A', builtin(*db, "Source Sans 3", "Semibold")).weight_distance, 200);
    EXPECT_EQ(key('A', builtin(*db, "Inter", "Medium")).weight_distance, 100);
    EXPECT_LT(key('A', builtin(*db, "Source Sans 3", "Bold")), key('A', builtin(*db, "Source Sans 3", "Italic")));
    EXPECT_EQ(cluster_fallback_key(true, *naskh).bidi_family_rank, 0u);
    EXPECT_FALSE(cluster_fallback_key(false, *mangal_plain).lacks_gsub);
}

TEST(FallbackKey, FamilyListOrder)
{
    std::vector<std::string> names = {"\xC3\x81nfora", "Bahnschrift", "arial"};
    std::stable_sort(names.begin(), names.end(), family_list_order);
    EXPECT_EQ(names, (std::vector<std::string>{"arial", "Bahnschrift", "\xC3\x81nfora"}));
}

TEST(FallbackFace, BuiltInFacesForLatin)
{
    auto db = open_font_db({});
    auto inter = builtin(*db, "Inter", "Regular");
    auto sans = builtin(*db, "Source Sans 3", "Regular");
    EXPECT_EQ(fallback_face(*db, 'A', inter->id, false, false), sans);
    // The requesting face is never a candidate.
    auto next = fallback_face(*db, 'A', sans->id, false, false);
    EXPECT_EQ(next, builtin(*db, "Source Sans 3", "Semibold"));
    // Bold and italic move to the family's styled face.
    EXPECT_EQ(fallback_face(*db, 'A', inter->id, true, false), builtin(*db, "Source Sans 3", "Bold"));
    EXPECT_EQ(fallback_face(*db, 'A', inter->id, false, true), builtin(*db, "Source Sans 3", "Italic"));
    // Bold whose face is the requesting one keeps the upright answer.
    auto bold = builtin(*db, "Source Sans 3", "Bold");
    EXPECT_EQ(fallback_face(*db, 'A', bold->id, true, false), sans);
}

TEST(FallbackFace, MemoisesNoFaceAndEmptiesWhenFull)
{
    fixtures::TempDir empty;
    auto db = open_font_db({empty.str()});
    auto& s = db->state();
    auto sans = builtin(*db, "Source Sans 3", "Regular");
    EXPECT_EQ(fallback_face(*db, 0x0627, sans->id, false, false), nullptr);
    {
        std::shared_lock lock(s.char_memo_lock);
        ASSERT_EQ(s.char_memo.size(), 1u);
        EXPECT_EQ(s.char_memo.begin()->second, nullptr);
    }
    EXPECT_TRUE(s.tried_chars.contains(0x0627));
    EXPECT_EQ(fallback_face(*db, 0x0627, sans->id, true, true), nullptr);

    {
        std::unique_lock lock(s.char_memo_lock);
        for (std::uint32_t i = 0; s.char_memo.size() < 20'000; ++i)
            s.char_memo[(std::uint64_t(0x100000 + i) << 32) | 7] = sans;
    }
    EXPECT_EQ(fallback_face(*db, 'B', sans->id, false, false), builtin(*db, "Source Sans 3", "Semibold"));
    std::shared_lock lock(s.char_memo_lock);
    EXPECT_EQ(s.char_memo.size(), 1u);
}

TEST(FallbackFace, ClustersNeedOneFaceForAll)
{
    fixtures::TempDir empty;
    auto db = open_font_db({empty.str()});
    auto& s = db->state();
    auto mono = builtin(*db, "JetBrains Mono", "Regular");
    EXPECT_EQ(fallback_face_for_chars(*db, {}, mono->id, false, false), nullptr);
    EXPECT_TRUE(s.cluster_memo.empty());
    const char32_t twice[] = {'x', 'x'};
    EXPECT_EQ(fallback_face_for_chars(*db, twice, mono->id, false, false), builtin(*db, "Source Sans 3", "Regular"));
    ASSERT_EQ(s.cluster_memo.size(), 1u);
    EXPECT_EQ(s.cluster_memo.begin()->first.chars, (std::vector<char32_t>{'x'}));
    const char32_t mixed[] = {'x', 0x0627};
    EXPECT_EQ(fallback_face_for_chars(*db, mixed, mono->id, false, false), nullptr);
    const char32_t styled[] = {'a', 'b'};
    // Source Sans 3 has no Bold Italic: the nearest face to it is its Italic (weight off by 300, against
    // the 1000 that a wrong slant costs).
    EXPECT_EQ(fallback_face_for_chars(*db, styled, mono->id, true, true), builtin(*db, "Source Sans 3", "Italic"));
}

// On the installed faces: each script's fallback comes from the family the rules put first.
TEST(FallbackFace, ScriptsOnTheSystemFonts)
{
    auto db = open_font_db(font_directories());
    auto sans = builtin(*db, "Source Sans 3", "Regular");
    struct Case {
        std::string_view what;
        char32_t c;
        std::string_view family;
    };
    const Case cases[] = {
        // The requesting face is sans-serif: the sans-serif Arabic face, loaded for it although the
        // Naskh comes first among the Arabic families.
        {"Arabic alef", 0x0627, "Noto Sans Arabic"},
        {"Arabic-Indic digit", 0x0663, "Noto Sans Arabic"},
        {"Hebrew alef", 0x05D0, "Noto Sans Hebrew"},
        {"Devanagari ka", 0x0915, "Noto Sans Devanagari"},
        {"Thai ko kai", 0x0E01, "Noto Sans Thai"},
        {"Han", 0x4E2D, "Droid Sans Fallback"},
        // DejaVu Sans comes before the emoji faces in the general list and has the smileys, but a
        // character shown as emoji by default takes the colour face.
        {"smiley", 0x1F600, "Noto Color Emoji"},
        {"emoji", 0x1F980, "Noto Color Emoji"},
    };
    auto catalog = catalog_entries(*db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool installed = std::any_of(catalog.begin(), catalog.end(),
                                     [&](const CatalogEntry& e) { return e.family == c.family; });
        if (!installed) {
            ADD_FAILURE() << c.family << " is not installed (scripts/setup installs it)";
            continue;
        }
        auto face = fallback_face(*db, c.c, sans->id, false, false);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->family, c.family);
        EXPECT_TRUE(face_covers_char(*face, c.c));
        // The memo gives the same face again.
        EXPECT_EQ(fallback_face(*db, c.c, sans->id, false, false), face);
    }
    // Bold Arabic moves to the family's Bold face, which covers the letter too.
    auto bold = fallback_face(*db, 0x0627, sans->id, true, false);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->family, "Noto Sans Arabic");
    EXPECT_EQ(bold->weight, 700);
    // A character shown as text by default asks for the colour face with the emoji selector.
    const char32_t heart[] = {0x2764, 0xFE0F};
    auto colour = fallback_face_for_chars(*db, heart, sans->id, false, false);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->family, "Noto Color Emoji");
    // A cluster of Arabic letters with a Latin one needs a face with both.
    const char32_t cluster[] = {0x0644, 0x0627, 'a'};
    auto both = fallback_face_for_chars(*db, cluster, sans->id, false, false);
    ASSERT_TRUE(both);
    for (char32_t c : cluster)
        EXPECT_TRUE(face_covers_char(*both, c));
}

}
}

namespace calvera::fonts {
namespace {

TEST(LetterClass, NameThenPanoseThenFamilyClass)
{
    auto os2 = [](std::uint8_t ibm_class, std::uint8_t family_type, std::uint8_t serif_style) {
        std::vector<std::uint8_t> t(96, 0);
        t[30] = ibm_class;
        t[32] = family_type;
        t[33] = serif_style;
        return t;
    };
    using detail::LetterClass;
    struct Case {
        std::vector<std::uint8_t> table;
        std::string_view family;
        LetterClass expected;
    };
    const Case cases[] = {
        {os2(0, 2, 2), "whatever", LetterClass::Serif},     // cove serifs
        {os2(1, 2, 3), "whatever sans", LetterClass::Sans},  // the name before the tables
        {os2(0, 2, 11), "noto naskh arabic", LetterClass::Serif},
        {os2(0, 2, 2), "noto kufi arabic", LetterClass::Sans},
        {os2(0, 2, 11), "whatever", LetterClass::Sans},
        {os2(1, 0, 0), "whatever", LetterClass::Serif},     // no PANOSE: the IBM class (old style serifs)
        {os2(8, 2, 0), "whatever", LetterClass::Sans},
        {os2(10, 3, 0), "whatever", LetterClass::Unknown},  // a script face
        {os2(0, 0, 0), "noto serif display", LetterClass::Serif},
        {os2(0, 0, 0), "pt sans serif", LetterClass::Sans},
        {{}, "noto sans", LetterClass::Sans},
        {{}, "jetbrains mono", LetterClass::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(detail::letter_class_of(c.table, c.family), c.expected);
    }
}

// A serif face lacking a script falls back to a serif face, not to the interface's sans-serif one.
TEST(FallbackFace, KeepsTheRequestingFacesLetterClass)
{
    auto db = open_font_db({});
    std::vector<base::Bytes> files;
    for (const char* path : {"/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"}) {
        auto bytes = read_font_file(path);
        if (!bytes)
            GTEST_SKIP() << path << " is not installed (scripts/setup installs it)";
        files.push_back(base::make_bytes(std::move(*bytes)));
    }
    ASSERT_EQ(add_font_files(*db, std::move(files)), 3u);
    FaceRef serif = find_face(*db, "Caladea", "Regular");
    ASSERT_TRUE(serif);
    ASSERT_FALSE(face_covers_char(*serif, 0x0421));
    FaceRef sans = builtin(*db, "Source Sans 3", "Regular");
    struct Case {
        FaceRef requesting;
        char32_t c;
        std::string_view family;
    };
    const Case cases[] = {
        {serif, 0x0421, "Source Serif 4"},  // Cyrillic
        {serif, 0x03A3, "Source Serif 4"},  // Greek
        {sans, 0x0421, "Source Sans 3"},    // Semibold: the requesting face is never a candidate
        {serif, 0x0645, "Noto Naskh Arabic"},  // Arabic: the Naskh for serif text
        {sans, 0x0645, "Noto Sans Arabic"},    // and the sans-serif Arabic face for sans-serif text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
        FaceRef f = fallback_face(*db, c.c, c.requesting->id, false, false);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->family, c.family);
    }
}

}
}
