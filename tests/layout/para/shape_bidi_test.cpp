#include "layout/para/shape.h"

#include "shape_fixtures.h"

#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>
#include <harfbuzz/hb.h>
#include <unicode/ubidi.h>

#include <limits>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace shape_fixtures;

// Glyph ids in visual order: the clusters' glyphs laid out by the bidi algorithm's reordering.
std::vector<std::uint32_t> visual_glyphs(const ParaLayout& para)
{
    std::vector<UBiDiLevel> levels;
    for (const Cluster& c : para.clusters)
        levels.push_back(para.levels[c.start]);
    std::vector<int32_t> order(levels.size());
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
    std::vector<std::uint32_t> glyphs;
    for (int32_t logical : order) {
        const Cluster& c = para.clusters[static_cast<std::size_t>(logical)];
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g)
            glyphs.push_back(para.glyphs[g].glyph);
    }
    return glyphs;
}

// HarfBuzz alone over each stretch of one level and one face, the stretches in visual order.
std::vector<std::uint32_t> bare_visual_glyphs(std::string_view text, const ParaLayout& para)
{
    struct Run {
        std::size_t start, end;
        std::uint8_t level;
        const fonts::FontFace* face;
    };
    std::vector<Run> runs;
    for (const Cluster& c : para.clusters) {
        std::uint8_t level = para.levels[c.start];
        const fonts::FontFace* face = para.run_metrics[c.run].face;
        if (runs.empty() || runs.back().level != level || runs.back().face != face)
            runs.push_back({c.start, c.end, level, face});
        else
            runs.back().end = c.end;
    }
    std::vector<UBiDiLevel> run_levels;
    for (const Run& r : runs)
        run_levels.push_back(r.level);
    std::vector<int32_t> order(runs.size());
    ubidi_reorderVisual(run_levels.data(), static_cast<int32_t>(runs.size()), order.data());
    std::vector<std::uint32_t> glyphs;
    hb_feature_t kern_off{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    for (int32_t index : order) {
        const Run& r = runs[static_cast<std::size_t>(index)];
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(r.start),
                           static_cast<int>(r.end - r.start));
        hb_buffer_set_direction(buffer, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(fonts::face_hb_font(*r.face), buffer, &kern_off, 1);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        for (unsigned g = 0; g < count; ++g)
            glyphs.push_back(infos[g].codepoint);
        hb_buffer_destroy(buffer);
    }
    return glyphs;
}

TEST(ShapeTextPiece, ArabicWithLatinAndDigitsInside)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    // "مرحبا Word 123 سلام" in a right-to-left paragraph.
    const std::string text = "\u0645\u0631\u062D\u0628\u0627 Word 123 \u0633\u0644\u0627\u0645";
    std::vector<std::uint8_t> levels = bidi_levels(text, true);
    Shaped s = shape(text, style_with(), NumeralMode::Arabic, levels);
    const ParaLayout& para = s.para();

    // Logical order, no gaps.
    std::uint32_t at = 0;
    for (const Cluster& c : para.clusters) {
        EXPECT_EQ(c.start, at);
        at = c.end;
    }
    EXPECT_EQ(at, text.size());

    // Arabic letters take the complex-script face, the Latin word the main face.
    auto face_at = [&](std::size_t offset) -> const fonts::FontFace& {
        for (std::size_t i = 0; i < para.clusters.size(); ++i) {
            if (para.clusters[i].start <= offset && offset < para.clusters[i].end)
                return s.face(i);
        }
        return s.face(0);
    };
    EXPECT_EQ(face_at(0).family, kArabic);
    EXPECT_EQ(face_at(11).family, kLatin);  // "W"
    EXPECT_EQ(face_at(text.size() - 1).family, kArabic);

    // Drawn in the bidi algorithm's visual order, the glyphs are HarfBuzz's own for each run.
    EXPECT_EQ(visual_glyphs(para), bare_visual_glyphs(text, para));
    // Joining forms: the first letter of مرحبا is not its isolated form.
    EXPECT_NE(s.glyph(0), fonts::glyph_for_char(face_at(0), 0x0645));
}

TEST(ShapeTextPiece, GeneratedTextFindsItsOwnDirections)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    // "ab سلام cd": without levels the Arabic word is shaped right to left in its own direction run.
    const std::string text = "ab \u0633\u0644\u0627\u0645 cd";
    Shaped s = shape(text, style_with(), NumeralMode::Arabic, {}, TextSource::Generated);
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 10u);
    EXPECT_EQ(s.face(3).family, kArabic);
    EXPECT_EQ(s.face(0).family, kLatin);
    // Joined forms in logical order: the first Arabic letter is its initial form.
    EXPECT_NE(s.glyph(3), fonts::glyph_for_char(s.face(3), 0x0633));
    for (std::size_t i = 0; i < clusters.size(); ++i)
        EXPECT_EQ(s.glyph_count(i), 1u) << i;
}

TEST(ShapeTextPiece, MissingCharactersFallBack)
{
    REQUIRE_FAMILY(kLatin);
    // The Latin face has no Devanagari: the letter and its vowel sign go to one fallback face.
    Shaped s = shape("a\u0915\u093F", style_with([](RunStyle& st) { st.fontCs = std::string(kLatin); }));
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(s.face(0).family, kLatin);
    EXPECT_TRUE(fonts::face_covers_char(s.face(1), 0x0915));
    EXPECT_NE(s.face(1).family, kLatin);
}

TEST(RunMetricsIndex, SharesEqualUses)
{
    REQUIRE_FAMILY(kLatin);
    ParaBuild build;
    auto a = style_with();
    auto b = style_with();  // equal, but another record
    EXPECT_EQ(run_metrics_index(build, a, nullptr, false), 0u);
    EXPECT_EQ(run_metrics_index(build, b, nullptr, false), 0u);
    EXPECT_EQ(run_metrics_index(build, a, nullptr, true), 1u);
    const fonts::FontFace* other = fonts::resolve_family(kBuiltIn, false, false).face;
    EXPECT_EQ(run_metrics_index(build, a, other, false), 2u);
    EXPECT_EQ(build.para.run_metrics.size(), 3u);

    auto nan_a = style_with([](RunStyle& st) { st.size = std::numeric_limits<float>::quiet_NaN(); });
    auto nan_b = style_with([](RunStyle& st) { st.size = std::numeric_limits<float>::quiet_NaN(); });
    EXPECT_EQ(run_metrics_index(build, nan_a, nullptr, false), 3u);
    EXPECT_EQ(run_metrics_index(build, nan_b, nullptr, false), 4u);

    auto bold = style_with([](RunStyle& st) { st.bold = true; });
    const fonts::FontFace* regular = build.para.run_metrics[0].face;
    std::uint32_t i = run_metrics_index(build, bold, regular, false);
    EXPECT_TRUE(build.para.run_metrics[i].synthetic_bold);
    auto small = style_with([](RunStyle& st) {
        st.size = 10;
        st.vertAlign = doc::VertAlign::Superscript;
    });
    EXPECT_FLOAT_EQ(build.para.run_metrics[run_metrics_index(build, small, nullptr, true)].size, 5.2f);
}

}
}
