#include "layout/para/shape.h"

#include "shape_fixtures.h"

#include "fonts/glyphs.h"
#include "fonts/metrics.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace shape_fixtures;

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
        {0xF0B7, 0x2022},  // the bullet of bulleted lists: a bullet, not the middle dot of its code
        {0xB7, 0x2022},
        {0x20, 0x20},
        {0x00AD, 0x00AD},  // the soft hyphen stays
        {0x0391, 0x0391},  // outside the code range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.code));
        EXPECT_EQ(map_symbol_char(font, c.code), c.shown);
    }
    const doc::SymbolTable* wingdings = doc::symbol_font_table("Wingdings");
    ASSERT_NE(wingdings, nullptr);
    SymbolFont squares{"Wingdings", wingdings, fonts::resolve_family(kLatin, false, false).face, false};
    EXPECT_EQ(map_symbol_char(squares, 0xF0A7), 0x25AAu);  // the small square bullet
    EXPECT_EQ(map_symbol_char(squares, 0xF0FC), 0x2713u);  // the check mark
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

TEST(FamilyOrCambria, RomanFontsKeepTheSubstitutesTheirNamesChoose)
{
    if (fonts::family_installed("Times New Roman") || fonts::family_installed("Traditional Arabic"))
        GTEST_SKIP() << "the requested families themselves are installed";
    const std::vector<std::string> roman = {"Times New Roman", "Times New Roman CYR", "Traditional Arabic",
                                            "Unheard Of Roman", "Georgia"};
    struct Case {
        std::string name;
        std::string resolved;
    };
    const Case cases[] = {
        {"Times New Roman", "Times New Roman"},  // its metric twin, not Cambria's
        {"times new roman", "times new roman"},
        {"Times New Roman CYR", "Times New Roman CYR"},
        {"Traditional Arabic", "Traditional Arabic"},  // the Arabic families
        {"Georgia", "Georgia"},
        {"Unheard Of Roman", "Cambria"},  // would have become a sans-serif face
        {"Unheard Of Sans", "Unheard Of Sans"},  // not declared roman
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(family_or_cambria(roman, c.name), c.resolved);
    }
    EXPECT_EQ(family_or_cambria({}, "Unheard Of Roman"), "Unheard Of Roman");
}

TEST(ShapeTextPiece, TimesInTheFontTableIsSetInItsMetricTwin)
{
    REQUIRE_FAMILY(kLatin);
    if (fonts::family_installed("Times New Roman"))
        GTEST_SKIP() << "Times New Roman itself is installed";
    Shaped s;
    s.build.roman_fonts = {"Times New Roman"};
    const std::string text = "Serif \u0421\u0435\u0440\u0438\u0444";  // Latin and Cyrillic
    s.build.para.text_len = text.size();
    shape_text_piece(s.build, text, 0, style_with([](RunStyle& st) { st.font = "Times New Roman"; }),
                     TextSource::Paragraph);
    ASSERT_FALSE(s.para().clusters.empty());
    for (std::size_t i = 0; i < s.para().clusters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.face(i).family, kLatin);  // Cyrillic too: the twin covers it, nothing falls back
    }
}

}
}

namespace calvera::layout {
namespace {

// An Arabic word in a family without Arabic letters is drawn from a fallback face, but its line is
// as tall as the family's own: the Naskh face's tall ascent does not spread the lines apart.
TEST(ShapeTextPiece, FallbackRunsTakeTheStylesOwnLineMetrics)
{
    constexpr std::string_view kSans = "Liberation Sans";
    REQUIRE_FAMILY(kSans);
    REQUIRE_FAMILY(kArabic);
    const std::string text = "abc \u0645\u0631\u062D\u0628\u0627";  // abc مرحبا
    Shaped s = shape(text, style_with([&](RunStyle& st) {
                         st.font = std::string(kSans);
                         st.fontCs = std::string(kSans);
                         st.sizeCs = 14;
                     }),
                     NumeralMode::Arabic, bidi_levels(text, true));
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 9u);
    const RunMetrics& latin = s.para().run_metrics[clusters[0].run];
    const RunMetrics& arabic = s.para().run_metrics[clusters[4].run];
    ASSERT_EQ(latin.face->family, kSans);
    ASSERT_NE(arabic.face->family, kSans);  // drawn from a fallback face
    ASSERT_FALSE(fonts::face_covers_char(*latin.face, 0x0645));
    const fonts::VerticalMetrics own = fonts::face_vertical_metrics(*latin.face);
    const double scale = 14.0 / latin.face->units_per_em;
    EXPECT_FLOAT_EQ(arabic.size, 14);
    EXPECT_FLOAT_EQ(arabic.ascent, static_cast<float>(own.ascent * scale));
    EXPECT_FLOAT_EQ(arabic.descent, static_cast<float>(own.descent * scale));
    const fonts::VerticalMetrics naskh = fonts::face_vertical_metrics(*arabic.face);
    EXPECT_LT(arabic.ascent + arabic.descent,
              static_cast<float>((naskh.ascent + naskh.descent) * 14.0 / arabic.face->units_per_em));
}

// East Asian text keeps its own face's metrics: its faces stand for a script, not for characters
// the family happens to lack.
TEST(ShapeTextPiece, EastAsianFallbackKeepsItsOwnMetrics)
{
    REQUIRE_FAMILY(kLatin);
    Shaped s = shape("\u65E5\u672C", style_with());
    const RunMetrics& run = s.para().run_metrics[s.para().clusters[0].run];
    if (run.face->family == kLatin || !fonts::face_covers_char(*run.face, 0x65E5))
        GTEST_SKIP() << "no installed face covers the ideographs";
    const fonts::VerticalMetrics own = fonts::face_vertical_metrics(*run.face);
    EXPECT_FLOAT_EQ(run.ascent, static_cast<float>(own.ascent * run.size / run.face->units_per_em));
}

}
}
