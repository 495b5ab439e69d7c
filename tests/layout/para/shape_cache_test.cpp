#include "layout/para/shape_cache.h"
#include "layout/para/space_lookups.h"

#include "shape_fixtures.h"

#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>
#include <harfbuzz/hb.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace shape_fixtures;

// A piece shaped as the paragraph driver shapes it, through a cache or without one.
struct CacheCase {
    std::string text;
    bool rtl_paragraph;
    std::function<void(RunStyle&)> edit;
};

ParaLayout shaped(const CacheCase& c, ShapeCache* cache)
{
    ParaBuild build;
    build.shape_cache = cache;
    build.para.levels = bidi_levels(c.text, c.rtl_paragraph);
    build.para.text_len = c.text.size();
    shape_text_piece(build, c.text, 0, style_with(c.edit), TextSource::Paragraph);
    return build.para;
}

// Pieces whose segments recur in other contexts: joining, direction runs, capitals, digits and
// kerning off. Shaped through one cache, twice over, each must come out exactly as without it.
TEST(ShapeCache, ResultsEqualShapingAfresh)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    const std::vector<CacheCase> cases = {
        {"Lorem ipsum dolor", false, {}},
        {"xLorem ipsum dolor", false, {}},
        {"Lorem ipsum dolor", false, [](RunStyle& style) { style.caps = true; }},
        {"Lorem ipsum dolor", false, [](RunStyle& style) { style.kern = 1; }},
        {"\u0633\u0644\u0627\u0645 \u0633\u0644\u0627\u0645", true, {}},
        {"\u0633\u0644\u0627\u0645\u0633 \u0644\u0627\u0645", true, {}},
        {"\u0645\u0631\u062D\u0628\u0627 Word 123 \u0633\u0644\u0627\u0645", true, {}},
        {"ab \u0633\u0644\u0627\u0645 cd", false, [](RunStyle& style) { style.rtl = true; }},
    };
    ShapeCache cache;
    std::size_t entries = 0;
    for (int round = 0; round < 2; ++round) {
        for (const CacheCase& c : cases) {
            const ParaLayout fresh = shaped(c, nullptr);
            const ParaLayout cached = shaped(c, &cache);
            EXPECT_EQ(cached.glyphs, fresh.glyphs) << c.text << " round " << round;
            EXPECT_EQ(cached.clusters, fresh.clusters) << c.text << " round " << round;
        }
        if (round == 0)
            entries = cache.size();
    }
    EXPECT_GT(entries, 0u);
    EXPECT_EQ(cache.size(), entries);  // the second round was answered from the cache

    // A cache that keeps only short segments gives the same results and holds fewer of them.
    ShapeCache words(6);
    for (int round = 0; round < 2; ++round) {
        for (const CacheCase& c : cases) {
            const ParaLayout fresh = shaped(c, nullptr);
            const ParaLayout cached = shaped(c, &words);
            EXPECT_EQ(cached.glyphs, fresh.glyphs) << c.text << " round " << round;
            EXPECT_EQ(cached.clusters, fresh.clusters) << c.text << " round " << round;
        }
    }
    EXPECT_GT(words.size(), 0u);
    EXPECT_LT(words.size(), entries);
    EXPECT_TRUE(words.keeps(6));
    EXPECT_FALSE(words.keeps(7));
}

// The gaps between words are keyed without their surroundings: whatever stands beside them, a
// run of spaces shapes the same, and the face, direction, features and count still tell results
// apart.
TEST(ShapeCache, SpacesShareOneResultWhateverSurroundsThem)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    const std::vector<CacheCase> cases = {
        {"ab cd", false, {}},
        {"ab  cd", false, {}},
        {"x y", false, [](RunStyle& style) { style.kern = 1; }},
        {"\u0633\u0644\u0627\u0645 \u0645\u0631\u062D\u0628\u0627", true, {}},
        {"\u0645\u0631\u062D\u0628\u0627  \u0633\u0644\u0627\u0645", true, {}},
        {"\u0633\u0644\u0627\u0645 \u0645\u0631\u062D\u0628\u0627", true, [](RunStyle& style) { style.rtl = true; }},
        {"ab \u0633\u0644\u0627\u0645 cd", false, {}},
        {"ab \u0651cd", false, {}},  // a mark after the space goes with it
        {" ab ", false, {}},
    };
    ShapeCache cache(6);
    for (int round = 0; round < 2; ++round) {
        for (const CacheCase& c : cases) {
            const ParaLayout fresh = shaped(c, nullptr);
            const ParaLayout cached = shaped(c, &cache);
            EXPECT_EQ(cached.glyphs, fresh.glyphs) << c.text << " round " << round;
            EXPECT_EQ(cached.clusters, fresh.clusters) << c.text << " round " << round;
        }
    }

    // Two new words around a gap already shaped between two others add the words alone.
    const std::size_t before = cache.size();
    const CacheCase other{"\u0643\u062A\u0627\u0628 \u0642\u0644\u0645", true, {}};
    EXPECT_EQ(shaped(other, &cache).glyphs, shaped(other, nullptr).glyphs);
    EXPECT_EQ(cache.size(), before + 2);
}

// A word in a fallback face between spaces of the run's own face is a segment of its own. Keyed
// by its context up to those spaces, it is shaped once wherever it stands, and its joining still
// tells it apart where a letter touches it.
TEST(ShapeCache, FallbackWordsRecurBetweenSpaces)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    const std::string salam = "\u0633\u0644\u0627\u0645";
    const std::vector<CacheCase> cases = {
        {"ab " + salam + " cd", false, {}},
        {"ab" + salam + " cd", false, {}},                     // a Latin letter touches the word
        {"ab \u0640" + salam + "\u0640 cd", false, {}},         // tatweels join the word at both ends
        {"ab " + salam + "\u060C cd", false, {}},               // the Arabic comma after it
        {"ab " + salam + " " + salam + " cd", false, {}},       // two words, the space between them
        {"ab " + salam + " cd", false, [](RunStyle& style) { style.rtl = true; }},
    };
    ShapeCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const CacheCase& c : cases) {
            const ParaLayout fresh = shaped(c, nullptr);
            const ParaLayout cached = shaped(c, &cache);
            EXPECT_EQ(cached.glyphs, fresh.glyphs) << c.text << " round " << round;
            EXPECT_EQ(cached.clusters, fresh.clusters) << c.text << " round " << round;
        }
    }

    // The word between other Latin words adds those words alone.
    const std::size_t before = cache.size();
    const CacheCase other{"xy " + salam + " zw", false, {}};
    EXPECT_EQ(shaped(other, &cache).glyphs, shaped(other, nullptr).glyphs);
    EXPECT_EQ(cache.size(), before + 2);
}

// The characters around a segment belong to its key: the same letters beside others are another
// call of the shaper.
TEST(ShapeCache, KeysHoldTheContextAndTheCall)
{
    const std::u32string text = U"abcdefghijklmnop";
    const hb_feature_t kern_off{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    ShapeCache cache;
    const std::uint32_t latin = HB_SCRIPT_LATIN;
    cache.set_key(7, false, latin, nullptr, 0, text.data(), text.size(), 4, 6);
    cache.store({ShapeCacheGlyph{0, 42, 500, 0, 0}});
    cache.set_key(7, false, latin, nullptr, 0, text.data(), text.size(), 4, 6);
    ASSERT_NE(cache.find(), nullptr);
    EXPECT_EQ(cache.find()->front().glyph, 42u);

    const std::u32string other_before = U"abcXefghijklmnop";
    const std::u32string other_after = U"abcdefXhijklmnop";
    struct Miss {
        const char* what;
        std::uint32_t face;
        bool rtl;
        std::uint32_t script;
        bool kern;
        const std::u32string* in;
        std::size_t begin;
        std::size_t end;
    };
    const std::vector<Miss> misses = {
        {"face", 8, false, latin, false, &text, 4, 6},
        {"direction", 7, true, latin, false, &text, 4, 6},
        {"script", 7, false, HB_SCRIPT_ARABIC, false, &text, 4, 6},
        {"features", 7, false, latin, true, &text, 4, 6},
        {"before", 7, false, latin, false, &other_before, 4, 6},
        {"after", 7, false, latin, false, &other_after, 4, 6},
        {"longer", 7, false, latin, false, &text, 4, 7},
    };
    for (const Miss& miss : misses) {
        cache.set_key(miss.face, miss.rtl, miss.script, miss.kern ? &kern_off : nullptr, miss.kern ? 1 : 0,
                      miss.in->data(), miss.in->size(), miss.begin, miss.end);
        EXPECT_EQ(cache.find(), nullptr) << miss.what;
    }
}

// Words recur in a paragraph; where a face's lookups never see the space, the cache answers them
// word by word. A paragraph shaped through the cache, twice over, must come out exactly as shaped
// whole without it, whether its face allows words apart or not.
TEST(ShapeCache, WordsShapedApartEqualTheWholeText)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    REQUIRE_FAMILY("DejaVu Sans");
    const std::string arabic = "\u0627\u0644\u062B\u0639\u0644\u0628 \u0627\u0644\u0633\u0631\u064A\u0639 "
                               "\u064A\u0642\u0641\u0632 \u0641\u0648\u0642 \u0627\u0644\u0643\u0644\u0628\u060C ";
    const std::string latin = "The quick brown fox jumps over the lazy dog, office affairs wait: AVA Tom. ";
    const std::vector<CacheCase> cases = {
        {latin + latin + "  x  x", false, {}},
        {latin + latin, false, [](RunStyle& style) { style.kern = 1; }},
        {latin + latin, false, [](RunStyle& style) { style.font = "DejaVu Sans"; }},
        {arabic + arabic + arabic, true, [](RunStyle& style) { style.rtl = true; }},
        {arabic + "\u0651" + arabic + " 12 " + arabic, true, [](RunStyle& style) { style.rtl = true; }},
        {"\u05E9\u05DC\u05D5\u05DD \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true,
         [](RunStyle& style) { style.rtl = true; }},
    };
    // The Latin text's words are kept one by one: as one segment it is too long for the cache.
    ShapeCache words(48);
    EXPECT_EQ(shaped(cases[0], &words).glyphs, shaped(cases[0], nullptr).glyphs);
    EXPECT_GT(words.size(), 10u);

    for (std::size_t longest : {std::size_t{48}, std::size_t{5}, std::size_t{1} << 20}) {
        ShapeCache cache(longest);
        for (int round = 0; round < 2; ++round) {
            for (const CacheCase& c : cases) {
                const ParaLayout fresh = shaped(c, nullptr);
                const ParaLayout cached = shaped(c, &cache);
                EXPECT_EQ(cached.glyphs, fresh.glyphs) << c.text << " round " << round << " longest " << longest;
                EXPECT_EQ(cached.clusters, fresh.clusters) << c.text << " round " << round << " longest " << longest;
            }
        }
    }
}

// Which faces allow words apart: a ligature over the space forbids it, and where the space kerns
// with some letters, words may not begin with those.
TEST(SpaceSplit, FollowsTheLookupsThatSeeTheSpace)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    REQUIRE_FAMILY("DejaVu Sans");
    const hb_feature_t kern_off{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    struct Case {
        std::string_view family;
        bool rtl;
        hb_script_t script;
        bool kerning;
        bool allowed;
        std::string_view starts;  // words may begin with these
        std::string_view not_starts;
    };
    const Case cases[] = {
        {kLatin, false, HB_SCRIPT_LATIN, false, true, "ATaqx", ""},
        {kLatin, false, HB_SCRIPT_LATIN, true, true, "aqxB", "ATVWY"},
        {kArabic, true, HB_SCRIPT_ARABIC, true, true, "a1", ""},
        {"DejaVu Sans", false, HB_SCRIPT_LATIN, false, false, "", "a"},  // a substitution reads the space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.kerning ? " kerning" : ""));
        const fonts::ResolvedFace face = fonts::resolve_family(c.family, false, false);
        ASSERT_NE(face.face, nullptr);
        const SpaceSplit& split =
            space_split(*face.face, c.rtl, c.script, c.kerning ? nullptr : &kern_off, c.kerning ? 0 : 1);
        EXPECT_EQ(split.allowed, c.allowed);
        for (char ch : c.starts)
            EXPECT_TRUE(split.may_start(static_cast<char32_t>(ch))) << ch;
        for (char ch : c.not_starts)
            EXPECT_FALSE(split.may_start(static_cast<char32_t>(ch))) << ch;
    }
}

}
}
