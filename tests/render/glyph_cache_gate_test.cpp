#include "render/glyph_cache_gate.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

namespace calvera::render {
namespace {

// A font whose glyphs the library asks us to draw, so that the test sees each glyph the cache
// no longer holds.
struct CountingFont {
    static inline long drawn = 0;

    static cairo_status_t render(cairo_scaled_font_t*, unsigned long, cairo_t*, cairo_text_extents_t* extents)
    {
        ++drawn;
        extents->width = extents->height = extents->x_advance = 1;
        return CAIRO_STATUS_SUCCESS;
    }

    cairo_font_face_t* face = cairo_user_font_face_create();
    std::vector<cairo_scaled_font_t*> sizes;

    CountingFont() { cairo_user_font_face_set_render_glyph_func(face, render); }
    ~CountingFont()
    {
        for (cairo_scaled_font_t* font : sizes)
            cairo_scaled_font_destroy(font);
        cairo_font_face_destroy(face);
    }

    cairo_scaled_font_t* at(double size)
    {
        cairo_matrix_t font, ctm;
        cairo_matrix_init_scale(&font, size, size);
        cairo_matrix_init_identity(&ctm);
        cairo_font_options_t* options = cairo_font_options_create();
        sizes.push_back(cairo_scaled_font_create(face, &font, &ctm, options));
        cairo_font_options_destroy(options);
        return sizes.back();
    }

    static long look_up(cairo_scaled_font_t* font, unsigned long glyphs)
    {
        const long before = drawn;
        for (unsigned long g = 0; g < glyphs; ++g) {
            const cairo_glyph_t glyph{g, 0, 0};
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
        }
        return drawn - before;
    }
};

// The gate's count rests on how the library keeps glyphs: 512 pages of 32 glyphs of one scaled
// font, none dropped until a 513th page comes. A library that keeps fewer would make drawers side
// by side unsafe, and this says so.
TEST(GlyphCacheGate, TheLibrarysCacheDropsGlyphsOnlyPastFiveHundredAndTwelvePages)
{
    CountingFont counting;
    cairo_scaled_font_t* first = counting.at(10);
    cairo_scaled_font_t* second = counting.at(11);
    EXPECT_EQ(CountingFont::look_up(first, 256 * 32), 256 * 32);
    EXPECT_EQ(CountingFont::look_up(second, 256 * 32), 256 * 32);
    EXPECT_EQ(CountingFont::look_up(first, 256 * 32), 0) << "512 pages are all kept";
    EXPECT_EQ(CountingFont::look_up(second, 257 * 32), 32);
    EXPECT_GT(CountingFont::look_up(first, 256 * 32), 0) << "a 513th page drops some";
}

// Drawers share the gate until what they admitted may no longer fit, then each goes alone; a gate
// entered inside another on one thread shares its hold rather than wait for itself.
TEST(GlyphCacheGate, DrawersGoSideBySideUntilTheCountedGlyphsMayNotFit)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(surface);
    CountingFont counting;
    cairo_set_font_face(cr, counting.face);
    std::vector<cairo_glyph_t> glyphs;
    for (unsigned long g = 0; g < 32 * 100; ++g)
        glyphs.push_back({g, 0, 0});

    GlyphCacheGate first;
    GlyphCacheGate second;
    first.enter();
    second.enter();  // nested on this thread
    for (double size : {10.0, 11.0}) {
        cairo_set_font_size(cr, size);
        first.admit(cr, glyphs);
        second.admit(cr, glyphs);
    }
    // 200 pages for the two sizes and 100 for the face's unscaled copy.
    EXPECT_FALSE(GlyphCacheGate::alone_from_now_on());
    second.leave();
    first.leave();

    first.enter();
    cairo_set_font_size(cr, 12);
    first.admit(cr, glyphs);
    EXPECT_TRUE(GlyphCacheGate::alone_from_now_on());
    first.leave();

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}
}
