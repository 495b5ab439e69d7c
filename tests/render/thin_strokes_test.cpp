// Thin strokes drawn straight into the pixels must look as the library's stroker draws them: the
// same ink in all, no pixel far off, nothing outside the clip; and strokes the drawer cannot take
// are left to the stroker.

#include "render/thin_strokes.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace calvera::render {
namespace {

constexpr int kSide = 160;

struct Surface {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    Surface()
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // How dark each pixel is, 0..255: the ink over the white page.
    std::vector<int> ink()
    {
        cairo_surface_flush(surface);
        std::vector<int> out;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
                out.push_back(255 - int((p >> 8) & 0xFF));  // green: the ink is dark blue
            }
        }
        return out;
    }
};

void shapes(cairo_t* cr)
{
    cairo_move_to(cr, 5, 10);
    cairo_line_to(cr, 110, 10.4);  // nearly level
    cairo_move_to(cr, 10, 20);
    cairo_line_to(cr, 10.7, 110);  // nearly upright
    cairo_move_to(cr, 20, 20);
    cairo_line_to(cr, 100, 100);  // diagonal
    cairo_move_to(cr, 30, 100);
    cairo_line_to(cr, 100, 60);  // shallow, rising
    cairo_move_to(cr, 60, 30);
    cairo_curve_to(cr, 90, 20, 110, 50, 80, 70);  // a curve
    cairo_rectangle(cr, 40.3, 40.6, 30, 20);      // closed
}

TEST(ThinStrokes, CoverPixelsAsTheStrokerDoes)
{
    const metafile::Colour colour{0, 0, 128, 255};
    for (const double width : {0.6, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(width);
        Surface ours, theirs;
        for (Surface* s : {&ours, &theirs}) {
            cairo_scale(s->cr, 1.25, 1.25);
            cairo_rectangle(s->cr, 0, 0, 100, 100);  // the frame of the picture
            cairo_clip(s->cr);
            shapes(s->cr);
        }
        ASSERT_TRUE(stroke_thin_path(ours.cr, width / 1.25, colour));
        cairo_set_source_rgba(theirs.cr, 0, 0, 128 / 255.0, 1);
        cairo_set_line_width(theirs.cr, width / 1.25);
        cairo_set_line_cap(theirs.cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(theirs.cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(theirs.cr);

        const auto a = ours.ink(), b = theirs.ink();
        long total_a = 0, total_b = 0;
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            total_a += a[i];
            total_b += b[i];
            worst = std::max(worst, std::abs(a[i] - b[i]));
            // Nothing beyond the frame: 125 pixels with the scale.
            if (int(i % kSide) >= 126 || int(i / kSide) >= 126) {
                EXPECT_EQ(a[i], 0) << "pixel " << i % kSide << "," << i / kSide;
            }
        }
        EXPECT_NEAR(double(total_a), double(total_b), 0.05 * double(total_b));
        // Joins and the ends of the clipped lines differ; no pixel by more than half its ink.
        EXPECT_LE(worst, 128);
    }
}

TEST(ThinStrokes, LeavesToTheStrokerWhatItCannotDraw)
{
    const metafile::Colour colour{0, 0, 0, 255};
    struct Case {
        std::string what;
        std::function<void(cairo_t*)> set_up;
        double width;
    };
    const Case cases[] = {
        {"wider than two pixels", [](cairo_t*) {}, 2.5},
        {"a turned page", [](cairo_t* cr) { cairo_rotate(cr, 0.3); }, 1},
        {"uneven scales", [](cairo_t* cr) { cairo_scale(cr, 1, 2); }, 1},
        {"a round clip", [](cairo_t* cr) {
             cairo_arc(cr, 50, 50, 30, 0, 6.3);
             cairo_clip(cr);
         }, 1},
        {"another operator", [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Surface s;
        cairo_rectangle(s.cr, 0, 0, 150, 150);
        cairo_clip(s.cr);
        c.set_up(s.cr);
        shapes(s.cr);
        EXPECT_FALSE(stroke_thin_path(s.cr, c.width, colour));
        // The path is still there for the stroker.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_path_extents(s.cr, &x0, &y0, &x1, &y1);
        EXPECT_GT(x1 - x0, 50);
    }
    // A PDF surface keeps its strokes as strokes.
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }, nullptr, 100, 100);
    cairo_t* cr = cairo_create(pdf);
    cairo_rectangle(cr, 0, 0, 100, 100);
    cairo_clip(cr);
    shapes(cr);
    EXPECT_FALSE(stroke_thin_path(cr, 1, colour));
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
}

}
}
