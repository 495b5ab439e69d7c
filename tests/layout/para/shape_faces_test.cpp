#include "layout/para/shape.h"

#include "shape_fixtures.h"

#include "fonts/glyphs.h"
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
