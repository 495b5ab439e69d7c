/*
 * Checks glyph lookup, outlines and face ids on the built-in faces and on patched copies.
 * Character queries give a glyph number, which then leads to advances, bounds and outlines.
 * HarfBuzz serves as a second opinion on the bounds. Outlines are cached in the database under a
 * lock, while face ids are handed out without a database, so the id tests make faces directly.
 */
#include "fonts/glyphs.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/internal.h"

#include <hb.h>

#include <gtest/gtest.h>

namespace calvera::fonts {
namespace {

TEST(GlyphQueries, CoverageGlyphsAndAdvances)
{
    auto db = open_font_db({});
    auto sans = all_faces(*db)[0];
    EXPECT_TRUE(face_covers_char(*sans, 'A'));
    EXPECT_FALSE(face_covers_char(*sans, 0x0627));
    EXPECT_FALSE(face_covers_char(*sans, 0x1F600));
    // One past U+10FFFF, the last Unicode code point: such a value is not covered, and the query
    // has to cope with it.
    EXPECT_FALSE(face_covers_char(*sans, 0x110000));
    std::uint32_t a = glyph_for_char(*sans, 'A');
    EXPECT_NE(a, 0u);
    // Glyph 0 stands for a missing character, so a lookup without a match returns 0 and not an
    // error.
    EXPECT_EQ(glyph_for_char(*sans, 0x0627), 0u);
    EXPECT_GT(glyph_advance(*sans, a), 0);
    EXPECT_LT(glyph_advance(*sans, a), sans->units_per_em);
    // A glyph the font does not have advances half an em.
    EXPECT_EQ(glyph_advance(*sans, 0xFFFFFF), sans->units_per_em / 2);
    EXPECT_TRUE(face_has_gsub(*sans));
    EXPECT_FALSE(face_has_colour_glyphs(*sans));

    auto map = face_char_map(*sans);
    ASSERT_FALSE(map.empty());
    EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
    auto it = std::find_if(map.begin(), map.end(), [](const auto& p) { return p.first == U'A'; });
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->second, a);
}

// Renaming the tags hides both tables while their bytes stay in the file. The face must still be
// made, and its queries answer "nothing" instead of failing.
TEST(GlyphQueries, AFaceWithoutCharacterMapHasNoGlyphs)
{
    auto bytes = fixtures::builtin_bytes(0);
    fixtures::rename_table(bytes, "cmap", "xmap");
    fixtures::rename_table(bytes, "GSUB", "XSUB");
    auto face = fixtures::face_from(bytes);
    ASSERT_TRUE(face);
    EXPECT_FALSE(face_covers_char(*face, 'A'));
    EXPECT_EQ(glyph_for_char(*face, 'A'), 0u);
    EXPECT_TRUE(face_char_map(*face).empty());
    EXPECT_FALSE(face_has_gsub(*face));
}

TEST(GlyphOutlines, YPointsDownAndInkBoundsMatchTheGlyphBox)
{
    auto db = open_font_db({});
    for (const auto& face : all_faces(*db)) {
        SCOPED_TRACE(debug_string(*face));
        for (char32_t c : {U'H', U'o', U'g', U'@'}) {
            std::uint32_t g = glyph_for_char(*face, c);
            ASSERT_NE(g, 0u);
            hb_glyph_extents_t ext{};
            ASSERT_TRUE(hb_font_get_glyph_extents(face_hb_font(*face), g, &ext));
            auto ink = glyph_ink_bounds(*face, g);
            ASSERT_TRUE(ink.has_value());
            // The box of the curves themselves: HarfBuzz gives the same for these faces, whose curve
            // extremes lie on points.
            EXPECT_NEAR(ink->x_min, ext.x_bearing, 1.0);
            // HarfBuzz has y pointing up and gives a negative height measured from the top. A
            // glyph with bearing 490 and height -700 reaches from 490 down to -210, which here
            // becomes y_min = -490 and y_max = 210.
            EXPECT_NEAR(ink->y_min, -ext.y_bearing, 1.0);
            EXPECT_NEAR(ink->x_max, ext.x_bearing + ext.width, 1.0);
            EXPECT_NEAR(ink->y_max, -(ext.y_bearing + ext.height), 1.0);
            auto up = glyph_bounds(*face, g);
            ASSERT_TRUE(up.has_value());
            EXPECT_EQ(up->y_max, -ink->y_min);
            EXPECT_EQ(up->y_min, -ink->y_max);
        }
        // A space has a glyph but no ink, so it gives no box instead of an empty one.
        EXPECT_FALSE(glyph_ink_bounds(*face, glyph_for_char(*face, ' ')).has_value());
    }
    // A TrueType face gives quadratic segments, a CFF face cubic ones.
    auto has_verb = [](const GlyphPath& p, PathVerb v) {
        return std::any_of(p.elements.begin(), p.elements.end(), [&](const PathElement& e) { return e.verb == v; });
    };
    auto faces = all_faces(*db);
    auto tt = build_glyph_outline(*faces[0], glyph_for_char(*faces[0], 'o'));
    // The indexes rest on the order of the built-in faces: 0 is Source Sans 3 and 9 is Inter.
    auto cff = build_glyph_outline(*faces[9], glyph_for_char(*faces[9], 'o'));
    EXPECT_TRUE(has_verb(tt, PathVerb::QuadTo));
    EXPECT_TRUE(has_verb(cff, PathVerb::CubicTo));
    EXPECT_EQ(tt.elements.front().verb, PathVerb::MoveTo);
}

TEST(GlyphOutlines, CacheSharesOutlinesAndEmptiesWhenFull)
{
    auto db = open_font_db({});
    auto faces = all_faces(*db);
    std::uint32_t g = glyph_for_char(*faces[0], 'H');
    auto first = glyph_outline(*db, *faces[0], g);
    // Compares pointers: the second call must return the same shared outline, not an equal copy.
    EXPECT_EQ(glyph_outline(*db, *faces[0], g), first);
    EXPECT_EQ(*first, build_glyph_outline(*faces[0], g));
    // Another face's glyph of the same number is its own entry.
    EXPECT_NE(glyph_outline(*db, *faces[1], g), first);

    auto& s = db->state();
    {
        std::lock_guard lock(s.outline_lock);
        // Fills the cache up to 50,000 entries. The keys share an upper half and differ in the
        // lower one, so each pass adds an entry.
        for (std::uint32_t i = 0; s.outlines.size() < 50'000; ++i)
            s.outlines[(std::uint64_t(0xFFFFFFF0u) << 32) | i] = first;
    }
    auto fresh = glyph_outline(*db, *faces[2], g);
    std::lock_guard lock(s.outline_lock);
    // The full cache is emptied as a whole, and only the outline just asked for remains.
    EXPECT_EQ(s.outlines.size(), 1u);
    EXPECT_EQ(s.outlines.begin()->second, fresh);
}

TEST(FaceIds, MadeFacesTakeTheNextIdAndRegisterOnce)
{
    std::uint32_t next = peek_next_face_id();
    auto face = fixtures::face_from(fixtures::builtin_bytes(12));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->id, next);
    std::vector<std::uint8_t> junk(64, 0);
    EXPECT_FALSE(fixtures::face_from(junk));
    auto later = fixtures::face_from(fixtures::builtin_bytes(12));
    // Greater, not exactly one more: the test leaves open whether the failed attempt in between
    // uses up an id.
    EXPECT_GT(later->id, face->id);

    long before = face.use_count();
    const FontFace& a = face_by_id(face);
    const FontFace& b = face_by_id(face);
    EXPECT_EQ(&a, face.get());
    EXPECT_EQ(&a, &b);
    // Two calls add one reference in total, so the face is registered at the first call and found
    // at the second.
    EXPECT_EQ(face.use_count(), before + 1);
}

TEST(FaceIds, CollectionFacesAreSeparateFaces)
{
    auto ttc = fixtures::make_collection(fixtures::builtin_bytes(12), 2);
    auto bytes = base::make_bytes(ttc);
    auto a = make_face(FontData::from_shared(bytes), 0, "M", "Regular", "M", {});
    auto b = make_face(FontData::from_shared(bytes), 1, "M", "Regular", "M", {});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id, b->id);
    // Two faces have the indexes 0 and 1, so index 2 gives no face.
    EXPECT_FALSE(make_face(FontData::from_shared(bytes), 2, "M", "Regular", "M", {}));
    auto db = open_font_db({});
    std::uint32_t g = glyph_for_char(*a, 'o');
    // Both faces read the same bytes, yet each gets its own cached outline because their ids
    // differ.
    EXPECT_NE(glyph_outline(*db, *a, g), glyph_outline(*db, *b, g));
}

}
}
