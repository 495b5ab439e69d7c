#include "layout/para/shape.h"
#include "layout/para/shape_cache.h"
#include "layout/para/space_lookups.h"

#include "base/utf8.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>
#include <harfbuzz/hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

// Metric-compatible and Arabic faces that scripts/setup installs; Source Serif 4 is built in.
constexpr std::string_view kLatin = "Liberation Serif";
constexpr std::string_view kArabic = "Noto Naskh Arabic";
constexpr std::string_view kBuiltIn = "Source Serif 4";

#define REQUIRE_FAMILY(name)                                                               \
    do {                                                                                   \
        if (!fonts::family_installed(name))                                                \
            GTEST_SKIP() << (name) << " is not installed (scripts/setup installs it)";     \
    } while (0)

RunStyleRef style_with(const std::function<void(RunStyle&)>& edit = {})
{
    RunStyle style;
    style.font = std::string(kLatin);
    style.fontCs = std::string(kArabic);
    style.size = 12;
    style.sizeCs = 12;
    if (edit)
        edit(style);
    return std::make_shared<const RunStyle>(style);
}

struct Shaped {
    ParaBuild build;
    const ParaLayout& para() const { return build.para; }
    std::size_t glyph_count(std::size_t cluster) const
    {
        const Cluster& c = build.para.clusters[cluster];
        return c.glyph_end > c.glyph_start ? c.glyph_end - c.glyph_start : 0;
    }
    const fonts::FontFace& face(std::size_t cluster) const
    {
        return *build.para.run_metrics[build.para.clusters[cluster].run].face;
    }
    std::uint32_t glyph(std::size_t cluster, std::size_t k = 0) const
    {
        return build.para.glyphs[build.para.clusters[cluster].glyph_start + k].glyph;
    }
};

Shaped shape(std::string_view text, const RunStyleRef& style, NumeralMode numerals = NumeralMode::Arabic,
             std::vector<std::uint8_t> levels = {}, TextSource source = TextSource::Paragraph)
{
    Shaped out;
    out.build.numerals = numerals;
    out.build.para.levels = std::move(levels);
    out.build.para.text_len = text.size();
    shape_text_piece(out.build, text, 0, style, source);
    return out;
}

// Bidi levels per byte, as the paragraph driver computes them.
std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl_paragraph)
{
    std::u16string u16;
    std::vector<std::size_t> byte_of_unit;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        char32_t c = d.scalar;
        if (c > 0xFFFF) {
            u16.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
            u16.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
            byte_of_unit.push_back(i);
            byte_of_unit.push_back(i);
        } else {
            u16.push_back(static_cast<char16_t>(c));
            byte_of_unit.push_back(i);
        }
        i += d.length;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()),
                  rtl_paragraph ? 1 : 0, nullptr, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    const UBiDiLevel* unit_levels = ubidi_getLevels(bidi, &status);
    std::vector<std::uint8_t> levels(text.size(), 0);
    for (std::size_t u = 0; u < u16.size(); ++u) {
        std::size_t start = byte_of_unit[u];
        std::size_t end = base::utf8::next_boundary(text, start);
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(start), levels.begin() + static_cast<std::ptrdiff_t>(end),
                  unit_levels[u]);
    }
    ubidi_close(bidi);
    return levels;
}

float font_advance(const fonts::FontFace& face, char32_t c, float size)
{
    return static_cast<float>(fonts::glyph_advance(face, fonts::glyph_for_char(face, c)) * size /
                              std::max(face.units_per_em, 1.0));
}

TEST(ShapeTextPiece, ClustersCoverThePieceAtItsParagraphOffset)
{
    REQUIRE_FAMILY(kLatin);
    ParaBuild build;
    auto style = style_with();
    shape_text_piece(build, "ab", 10, style, TextSource::Generated);
    shape_text_piece(build, "", 12, style, TextSource::Generated);
    shape_text_piece(build, "c d", 12, style, TextSource::Generated);
    const auto& clusters = build.para.clusters;
    ASSERT_EQ(clusters.size(), 5u);
    std::uint32_t at = 10;
    for (const Cluster& c : clusters) {
        EXPECT_EQ(c.start, at);
        EXPECT_EQ(c.end, at + 1);
        at = c.end;
    }
    EXPECT_EQ(clusters[3].kind, ClusterKind::Space);
    EXPECT_EQ(build.para.run_metrics.size(), 1u);  // one font use shared by both pieces
    const fonts::FontFace& face = *build.para.run_metrics[0].face;
    EXPECT_EQ(face.family, kLatin);
    EXPECT_FLOAT_EQ(clusters[0].advance, font_advance(face, 'a', 12));
    EXPECT_EQ(build.para.glyphs[clusters[0].glyph_start].glyph, fonts::glyph_for_char(face, 'a'));
}

TEST(ShapeTextPiece, DigitShapes)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    const std::string arabic = "\u0645\u0631\u062D\u0628\u0627";  // مرحبا
    struct Case {
        const char* name;
        std::string text;
        NumeralMode mode;
        bool rtl_paragraph;
        std::size_t digits_at;           // byte offset of the first of four digits
        std::u32string shown;            // what the four digits must be drawn as
    };
    const Case cases[] = {
        {"hindi", "2024", NumeralMode::Hindi, false, 0, U"\u0662\u0660\u0662\u0664"},
        {"context: a number opening an Arabic paragraph", "2024 " + arabic, NumeralMode::Context, true, 0,
         U"\u0662\u0660\u0662\u0664"},
        {"context: digits after Arabic", arabic + " 2024", NumeralMode::Context, true, 11, U"\u0662\u0660\u0662\u0664"},
        {"context: a left-to-right sentence", "Page 2024", NumeralMode::Context, false, 5, U"2024"},
        {"context: Arabic-Indic digits in a left-to-right sentence", "Page \u0662\u0660\u0662\u0664",
         NumeralMode::Context, false, 5, U"2024"},
        {"arabic", "\u0662\u0660\u0662\u0664", NumeralMode::Arabic, false, 0, U"2024"},
        {"stored", "\u0662\u0660\u0662\u0664", NumeralMode::Stored, false, 0, U"\u0662\u0660\u0662\u0664"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shaped s = shape(c.text, style_with(), c.mode, bidi_levels(c.text, c.rtl_paragraph));
        const auto& clusters = s.para().clusters;
        auto first = std::find_if(clusters.begin(), clusters.end(),
                                  [&](const Cluster& cl) { return cl.start == c.digits_at; });
        ASSERT_NE(first, clusters.end());
        std::size_t k = static_cast<std::size_t>(first - clusters.begin());
        for (std::size_t d = 0; d < 4; ++d) {
            ASSERT_LT(k + d, clusters.size());
            ASSERT_EQ(s.glyph_count(k + d), 1u);
            const fonts::FontFace& face = s.face(k + d);
            EXPECT_TRUE(fonts::face_covers_char(face, c.shown[d])) << fonts::debug_string(face);
            EXPECT_EQ(s.glyph(k + d), fonts::glyph_for_char(face, c.shown[d]));
            // Clusters keep the stored bytes, whatever the digits are drawn as.
            EXPECT_EQ(clusters[k + d].start, c.digits_at + d * (clusters[k + d].end - clusters[k + d].start));
        }
    }
}

TEST(ShapeTextPiece, CapitalsRebuildTheTextAndMapBack)
{
    REQUIRE_FAMILY(kLatin);
    Shaped s = shape("straße", style_with([](RunStyle& st) { st.caps = true; }));
    const auto& clusters = s.para().clusters;
    // S T R A S S E over the stored s t r a ß e (ß is bytes 4..6).
    ASSERT_EQ(clusters.size(), 7u);
    struct Expected {
        std::uint32_t start, end;
        char32_t letter;
    };
    const Expected expected[] = {{0, 1, 'S'}, {1, 2, 'T'}, {2, 3, 'R'}, {3, 4, 'A'},
                                 {4, 6, 'S'}, {6, 6, 'S'}, {6, 7, 'E'}};
    const fonts::FontFace& face = s.face(0);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clusters[i].start, expected[i].start);
        EXPECT_EQ(clusters[i].end, expected[i].end);
        EXPECT_EQ(clusters[i].kind, ClusterKind::Text);
        ASSERT_EQ(s.glyph_count(i), 1u);
        EXPECT_EQ(s.glyph(i), fonts::glyph_for_char(face, expected[i].letter));
        EXPECT_FLOAT_EQ(clusters[i].advance, font_advance(face, expected[i].letter, 12));
    }
}

TEST(ShapeTextPiece, SmallCapitalsMakeTwoItemsAtFourFifths)
{
    REQUIRE_FAMILY(kLatin);
    Shaped s = shape("Hello", style_with([](RunStyle& st) { st.smallCaps = true; }));
    const auto& para = s.para();
    ASSERT_EQ(para.clusters.size(), 5u);
    ASSERT_EQ(para.run_metrics.size(), 2u);
    EXPECT_EQ(para.clusters[0].run, 0u);
    EXPECT_FLOAT_EQ(para.run_metrics[0].size, 12);
    EXPECT_FLOAT_EQ(para.run_metrics[1].size, 9.6f);
    const fonts::FontFace& face = s.face(0);
    const char32_t shown[] = {'H', 'E', 'L', 'L', 'O'};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(para.clusters[i].run, i == 0 ? 0u : 1u);
        EXPECT_EQ(s.glyph(i), fonts::glyph_for_char(face, shown[i]));
        EXPECT_FLOAT_EQ(para.clusters[i].advance, font_advance(face, shown[i], i == 0 ? 12 : 9.6f));
    }

    // With caps as well, nothing is lowered: one item at full size.
    Shaped both = shape("Hello", style_with([](RunStyle& st) {
                            st.smallCaps = true;
                            st.caps = true;
                        }));
    EXPECT_EQ(both.para().run_metrics.size(), 1u);
    EXPECT_FLOAT_EQ(both.para().run_metrics[0].size, 12);
    EXPECT_EQ(both.glyph(1), fonts::glyph_for_char(face, 'E'));
}

TEST(ShapeTextPiece, SuperscriptAndSubscriptMetrics)
{
    REQUIRE_FAMILY(kLatin);
    struct Case {
        doc::VertAlign align;
        float size;
        float rise;
    };
    const Case cases[] = {
        {doc::VertAlign::Superscript, 7.8f, 3.96f},
        {doc::VertAlign::Subscript, 7.8f, -1.68f},
        {doc::VertAlign::Baseline, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Shaped s = shape("x", style_with([&](RunStyle& st) { st.vertAlign = c.align; }));
        ASSERT_EQ(s.para().run_metrics.size(), 1u);
        const RunMetrics& m = s.para().run_metrics[0];
        EXPECT_FLOAT_EQ(m.size, c.size);
        EXPECT_FLOAT_EQ(m.rise, c.rise);
        EXPECT_FLOAT_EQ(s.para().clusters[0].advance, font_advance(*m.face, 'x', c.size));
        EXPECT_GT(m.ascent, 0);
        EXPECT_GT(m.descent, 0);
    }
}

TEST(ShapeTextPiece, KerningThreshold)
{
    REQUIRE_FAMILY(kLatin);
    // "AV" kerns in the Liberation faces: a kerned A is narrower than its own advance.
    struct Case {
        float kern;
        float size;
        bool kerned;
    };
    const Case cases[] = {{0, 12, false}, {14, 12, false}, {14, 14, true}, {14, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kern " << c.kern << " size " << c.size);
        Shaped s = shape("AV", style_with([&](RunStyle& st) {
                             st.kern = c.kern;
                             st.size = c.size;
                         }));
        float plain = font_advance(s.face(0), 'A', c.size);
        if (c.kerned)
            EXPECT_LT(s.para().clusters[0].advance, plain - 0.01f);
        else
            EXPECT_FLOAT_EQ(s.para().clusters[0].advance, plain);
    }
}

TEST(ShapeTextPiece, SoftHyphenAndSpaces)
{
    REQUIRE_FAMILY(kLatin);
    Shaped s = shape("ab\u00ADc d\u3000e", style_with([](RunStyle& st) { st.spacing = 0.5f; }));
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 8u);
    EXPECT_EQ(clusters[2].kind, ClusterKind::Empty);
    EXPECT_EQ(clusters[2].start, 2u);
    EXPECT_EQ(clusters[2].end, 4u);
    EXPECT_EQ(clusters[2].advance, 0);  // no letter spacing either
    EXPECT_EQ(s.glyph_count(2), 0u);
    EXPECT_EQ(clusters[4].kind, ClusterKind::Space);
    EXPECT_EQ(clusters[6].kind, ClusterKind::Space);
    EXPECT_EQ(clusters[3].kind, ClusterKind::Text);
    EXPECT_FLOAT_EQ(clusters[0].advance, font_advance(s.face(0), 'a', 12) + 0.5f);

    Shaped decimal = shape("1.5", style_with());
    EXPECT_TRUE(decimal.para().clusters[1].decimal_point);
    EXPECT_FALSE(decimal.para().clusters[0].decimal_point);
}

TEST(ShapeTextPiece, LigatureBelongsToTheFirstCluster)
{
    auto style = style_with([](RunStyle& st) {
        st.font = std::string(kBuiltIn);
        st.spacing = 0.25f;
    });
    Shaped s = shape("fi", style);
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(s.face(0).family, kBuiltIn);
    ASSERT_EQ(s.glyph_count(0), 1u);
    EXPECT_NE(s.glyph(0), fonts::glyph_for_char(s.face(0), 'f'));  // the ligature glyph
    EXPECT_EQ(s.glyph_count(1), 0u);
    EXPECT_FLOAT_EQ(clusters[1].advance, 0.25f);
    EXPECT_EQ(clusters[1].kind, ClusterKind::Text);
}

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

namespace calvera::layout {
namespace {

TEST(MapSymbolChar, CodesBecomeTheirPicturesWithoutTheFont)
{
    const doc::SymbolTable* symbol = doc::symbol_font_table("Symbol");
    ASSERT_NE(symbol, nullptr);
    SymbolFont font{"Symbol", symbol, fonts::resolve_family(kLatin, false, false).face, false};
    struct Case {
        char32_t code;
        char32_t shown;
    };
    const Case cases[] = {
        {0x41, 0x0391},    // A is Alpha
        {0xF041, 0x0391},  // as DOCX stores it, in the private use area
        {0x22, 0x2200},
        {0x20, 0x20},
        {0x00AD, 0x00AD},  // the soft hyphen stays
        {0x0391, 0x0391},  // outside the code range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.code));
        EXPECT_EQ(map_symbol_char(font, c.code), c.shown);
    }
}

TEST(ShapeTextPiece, SymbolFontRunsDrawThePictures)
{
    REQUIRE_FAMILY(kLatin);
    // Without an installed Symbol font the code for Alpha is drawn as U+0391 from some face.
    if (fonts::family_installed("Symbol"))
        GTEST_SKIP() << "a Symbol font is installed";
    Shaped s = shape("\uF041", style_with([](RunStyle& st) { st.font = "Symbol"; }));
    ASSERT_EQ(s.para().clusters.size(), 1u);
    EXPECT_EQ(s.para().clusters[0].end, 3u);
    EXPECT_EQ(s.glyph(0), fonts::glyph_for_char(s.face(0), 0x0391));
    EXPECT_NE(s.glyph(0), 0u);
}

}
}

namespace calvera::layout {
namespace {

TEST(ShapeTextPiece, JapaneseSharesOneFallbackFace)
{
    REQUIRE_FAMILY(kLatin);
    const std::string text = "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002";  // 日本語のテキスト。
    const std::u32string chars = U"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002";
    Shaped s = shape(text, style_with());
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), chars.size());
    const fonts::FontFace& face = s.face(0);
    if (!std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return fonts::face_covers_char(face, c); }))
        GTEST_SKIP() << "no installed face covers the whole sentence";
    EXPECT_NE(face.family, kLatin);
    EXPECT_EQ(s.para().run_metrics.size(), 1u);  // one face, one item
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        EXPECT_EQ(s.glyph_count(i), 1u);
        EXPECT_EQ(s.glyph(i), fonts::glyph_for_char(face, chars[i]));
    }

    // A named East Asian family is used directly for the characters it has.
    std::string family = face.family;
    Shaped named = shape(text + " ab", style_with([&](RunStyle& st) { st.fontEa = family; }));
    EXPECT_EQ(named.face(0).family, family);
    EXPECT_EQ(named.face(named.para().clusters.size() - 1).family, kLatin);
}

}
}

namespace calvera::layout {
namespace {

TEST(ShapeTextPiece, ClustersAreGraphemes)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    struct Case {
        std::string text;
        std::vector<std::uint32_t> starts;
    };
    const Case cases[] = {
        {"\u0628\u064E\u062A", {0, 4}},   // a letter with its vowel mark is one cluster
        {"e\u0301x", {0, 3}},             // so is a Latin letter with a combining accent
        {"\u00E9\u00E8", {0, 2}},         // precomposed letters are one cluster each
        {"\U0001F1EB\U0001F1F7!", {0, 8}},  // a flag is two regional indicators
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shaped s = shape(c.text, style_with(), NumeralMode::Arabic, bidi_levels(c.text, false));
        std::vector<std::uint32_t> starts;
        for (const Cluster& cl : s.para().clusters)
            starts.push_back(cl.start);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(s.para().clusters.back().end, c.text.size());
    }
}

}
}

namespace calvera::layout {
namespace {

TEST(ShapeTextPiece, FaceChoiceFollowsTheRunsDirectionAndMarks)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    // A right-to-left run takes the complex-script face for everything, Latin letters and digits too
    // (DejaVu Sans has both scripts).
    REQUIRE_FAMILY("DejaVu Sans");
    Shaped rtl = shape("ab 12", style_with([](RunStyle& st) {
                           st.rtl = true;
                           st.fontCs = "DejaVu Sans";
                       }));
    for (std::size_t i = 0; i < rtl.para().clusters.size(); ++i)
        EXPECT_EQ(rtl.face(i).family, "DejaVu Sans") << i;
    EXPECT_EQ(rtl.para().run_metrics.size(), 1u);

    // A mark after a letter that fell back stays in the letter's item and face, although the main
    // face has the mark: one item, one record.
    Shaped marked = shape("\u0915\u0301x", style_with([](RunStyle& st) { st.fontCs = std::string(kLatin); }));
    ASSERT_EQ(marked.para().clusters.size(), 2u);
    EXPECT_NE(marked.face(0).family, kLatin);
    EXPECT_EQ(marked.face(1).family, kLatin);
    EXPECT_EQ(marked.para().run_metrics.size(), 2u);
}

}
}

namespace calvera::layout {
namespace {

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
