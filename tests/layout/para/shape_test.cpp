/*
 * Checks what shape_text_piece leaves in the paragraph build: clusters with their byte ranges,
 * kinds and advances, the glyphs they point to, and one metrics record for each use of a font.
 * Most tests shape a short string with one style property changed, then compare each cluster with
 * the glyph and advance the font itself gives for the expected character. Byte ranges refer to the
 * stored text even where other characters are drawn. Tests that need an installed family skip when
 * it is absent.
 */
#include "layout/para/shape.h"

#include "shape_fixtures.h"

#include "base/utf8.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace shape_fixtures;

TEST(ShapeTextPiece, ClustersCoverThePieceAtItsParagraphOffset)
{
    REQUIRE_FAMILY(kLatin);
    // Built by hand because the shape helper places a single piece at offset 0, while this needs
    // several pieces that start further into the paragraph.
    ParaBuild build;
    auto style = style_with();
    shape_text_piece(build, "ab", 10, style, TextSource::Generated);
    // An empty piece must add neither a cluster nor a metrics record; the counts below would show
    // either.
    shape_text_piece(build, "", 12, style, TextSource::Generated);
    shape_text_piece(build, "c d", 12, style, TextSource::Generated);
    const auto& clusters = build.para.clusters;
    ASSERT_EQ(clusters.size(), 5u);
    // The five one-byte clusters must run from 10 to 15 without a gap: a and b from the first
    // piece, then c, the space and d from offset 12.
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
        // Base direction handed to bidi_levels. Where the number opens the Arabic paragraph, no
        // Arabic letter stands before the digits, so looking back through the text could not pick
        // their shapes.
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
        // Searched by byte offset because cluster indices differ from it: after five two-byte
        // letters and a space the digits start at byte 11 but at cluster 6.
        auto first = std::find_if(clusters.begin(), clusters.end(),
                                  [&](const Cluster& cl) { return cl.start == c.digits_at; });
        ASSERT_NE(first, clusters.end());
        std::size_t k = static_cast<std::size_t>(first - clusters.begin());
        for (std::size_t d = 0; d < 4; ++d) {
            // Fatal, since the accessors below index without a check. It ends the whole test,
            // later cases included.
            ASSERT_LT(k + d, clusters.size());
            ASSERT_EQ(s.glyph_count(k + d), 1u);
            const fonts::FontFace& face = s.face(k + d);
            // Without this, a face lacking the digit could pass the next check by giving the
            // missing glyph on both sides.
            EXPECT_TRUE(fonts::face_covers_char(face, c.shown[d])) << fonts::debug_string(face);
            EXPECT_EQ(s.glyph(k + d), fonts::glyph_for_char(face, c.shown[d]));
            // Clusters keep the stored bytes, whatever the digits are drawn as.
            EXPECT_EQ(clusters[k + d].start, c.digits_at + d * (clusters[k + d].end - clusters[k + d].start));
        }
        // The paragraph records which digits were drawn from the other set, for the text layer.
        std::vector<std::uint32_t> swapped;
        // Expected offsets come from comparing stored and shown digits. In the "arabic" case all
        // four differ and take two bytes each, giving 0, 2, 4, 6; in "stored" none differ and the
        // list must be empty.
        for (std::size_t d = 0; d < 4; ++d) {
            const Cluster& cl = clusters[k + d];
            if (base::utf8::decode(c.text, cl.start).scalar != c.shown[d])
                swapped.push_back(static_cast<std::uint32_t>(cl.start));
        }
        EXPECT_EQ(s.para().swapped_digits, swapped);
    }
    // Generated text (labels, field results) keeps no record: its text is not the paragraph's.
    Shaped label = shape("12", style_with(), NumeralMode::Hindi, {}, TextSource::Generated);
    EXPECT_EQ(label.glyph(0), fonts::glyph_for_char(label.face(0), 0x0661));
    EXPECT_TRUE(label.para().swapped_digits.empty());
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
    // The first S from ß owns both of its bytes, 4..6, and the second gets the empty range 6..6.
    // The ranges therefore still join up, and no stored byte belongs to two clusters.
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
    // H is already a capital and keeps size 12 in run 0; the raised "ello" goes to run 1 at 12 ×
    // 0.8 = 9.6.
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
    // Values follow from the style's size of 12: 12 × 0.65 = 7.8 for the size, 12 × 0.33 = 3.96 up
    // and 12 × 0.14 = 1.68 down. The rise is taken from the full size, not the reduced one, and is
    // negative below the baseline.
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
        // Descent is held as a positive distance below the baseline, so a sign slip would fail
        // here.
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
    // kern is the smallest size that gets kerning, itself included: 14 leaves size 12 alone but
    // kerns 14 and 20. Zero turns kerning off rather than allowing it at every size.
    const Case cases[] = {{0, 12, false}, {14, 12, false}, {14, 14, true}, {14, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kern " << c.kern << " size " << c.size);
        Shaped s = shape("AV", style_with([&](RunStyle& st) {
                             st.kern = c.kern;
                             st.size = c.size;
                         }));
        float plain = font_advance(s.face(0), 'A', c.size);
        // The 0.01 margin keeps a mere rounding difference from counting as kerning.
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
    // The clusters are a, b, the soft hyphen, c, space, d, U+3000 and e. The soft hyphen keeps a
    // cluster for its two bytes, 2..4, so the ranges have no hole although nothing is drawn.
    ASSERT_EQ(clusters.size(), 8u);
    EXPECT_EQ(clusters[2].kind, ClusterKind::Empty);
    EXPECT_EQ(clusters[2].start, 2u);
    EXPECT_EQ(clusters[2].end, 4u);
    EXPECT_EQ(clusters[2].advance, 0);  // no letter spacing either
    EXPECT_EQ(s.glyph_count(2), 0u);
    EXPECT_EQ(clusters[4].kind, ClusterKind::Space);
    // The ideographic space U+3000 counts as a space just like U+0020 at index 4.
    EXPECT_EQ(clusters[6].kind, ClusterKind::Space);
    EXPECT_EQ(clusters[3].kind, ClusterKind::Text);
    // Letter spacing is added to the cluster's advance on top of the font's own width.
    EXPECT_FLOAT_EQ(clusters[0].advance, font_advance(s.face(0), 'a', 12) + 0.5f);

    Shaped decimal = shape("1.5", style_with());
    // The mark sits on the point's own cluster, not on the digit before it.
    EXPECT_TRUE(decimal.para().clusters[1].decimal_point);
    EXPECT_FALSE(decimal.para().clusters[0].decimal_point);
}

TEST(ShapeTextPiece, LigatureBelongsToTheFirstCluster)
{
    auto style = style_with([](RunStyle& st) {
        st.font = std::string(kBuiltIn);
        // Letter spacing is set so the test also shows that it does not break the ligature apart.
        st.spacing = 0.25f;
    });
    Shaped s = shape("fi", style);
    const auto& clusters = s.para().clusters;
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(s.face(0).family, kBuiltIn);
    ASSERT_EQ(s.glyph_count(0), 1u);
    EXPECT_NE(s.glyph(0), fonts::glyph_for_char(s.face(0), 'f'));  // the ligature glyph
    EXPECT_EQ(s.glyph_count(1), 0u);
    // The ligature's whole width is on the first cluster, leaving the second only its letter
    // spacing. It remains a Text cluster, so the i keeps its own byte range without a glyph.
    EXPECT_FLOAT_EQ(clusters[1].advance, 0.25f);
    EXPECT_EQ(clusters[1].kind, ClusterKind::Text);
}

// A run far longer than one call of the shaper takes is shaped in pieces; every letter, those on
// either side of a cut included, comes out as it does among its neighbours, joining forms too.
TEST(ShapeTextPiece, RunsLongerThanOneShaperCallShapeAsTheirNeighbours)
{
    REQUIRE_FAMILY(kLatin);
    REQUIRE_FAMILY(kArabic);
    struct Case {
        const char* name;
        std::string unit;
        std::size_t letters;
        bool rtl;
    };
    const Case cases[] = {
        {"latin", "abcdefghij", 10, false},
        {"arabic, joined across the cuts", "\u0633\u0644\u0645\u0628", 4, true},  // سلمب, every letter joining
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Gives 200,000 Latin letters, or 80,000 Arabic ones in 160,000 bytes.
        const std::size_t repeats = 20'000;
        for (std::size_t i = 0; i < repeats; ++i)
            text += c.unit;
        // Only the Arabic case passes levels; the Latin one leaves them empty.
        Shaped s = shape(text, style_with(), NumeralMode::Arabic,
                         c.rtl ? bidi_levels(text, true) : std::vector<std::uint8_t>{});
        const auto& clusters = s.para().clusters;
        ASSERT_EQ(clusters.size(), repeats * c.letters);
        // The same letter in a copy of the unit far from any cut.
        const std::size_t reference = 10 * c.letters;
        // Mismatches are counted and checked once, so a bad cut gives one failure instead of one
        // for every letter.
        std::size_t differing = 0;
        // The first and last copies stand at the ends of the word, whose letters take other forms.
        for (std::size_t i = c.letters; i + c.letters < clusters.size(); ++i) {
            const std::size_t same = reference + i % c.letters;
            if (s.glyph_count(i) != s.glyph_count(same) || s.glyph(i) != s.glyph(same) ||
                clusters[i].advance != clusters[same].advance)
                ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}

}
}
