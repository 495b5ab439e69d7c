// Emoji drawn from the colour emoji face in colour, in a PNG and in a PDF, where the glyph pictures
// keep the detail of the face's strike rather than a point a pixel.

#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"
#include "layout/paint/draw_item.h"
#include "pdf/pdf_export.h"
#include "render/render_page.h"

#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera {
namespace {

// A grinning face after "a" in the sans face, with the face fallback gives for it.
layout::paint::Glyphs emoji_run(float size)
{
    const fonts::FontFace* sans = fonts::resolve_family("Liberation Sans", false, false).face;
    const fonts::FaceRef colour = fonts::fallback_face(U'\U0001F600', sans->id, false, false);
    layout::paint::Glyphs run;
    EXPECT_TRUE(colour);
    if (!colour)
        return run;
    EXPECT_TRUE(fonts::face_has_colour_glyphs(*colour));
    run.face = colour.get();  // the face lives for the rest of the process
    run.size = size;
    run.text = "\xF0\x9F\x98\x80";
    run.glyphs.push_back({fonts::glyph_for_char(*colour, U'\U0001F600'), 10, 10 + size});
    return run;
}

// Pixels that are yellow or orange, as the grinning face mostly is.
int yellow_pixels(const std::vector<std::uint8_t>& rgba)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i + 3] > 200 && rgba[i] > 200 && rgba[i + 1] > 120 && rgba[i + 2] < 100;
    return n;
}

TEST(ColourGlyphs, EmojiInColourInPng)
{
    std::vector<layout::paint::DrawItem> items{layout::paint::DrawItem{emoji_run(40)}};
    const auto pixmap = render::render_items_to_pixmap(doc::Document{}, items, 70, 70, {}, {});
    EXPECT_GT(yellow_pixels(pixmap.data), 400);
}

TEST(ColourGlyphs, EmojiInColourInPdf)
{
    pdf::ItemsPage page;
    page.width = page.height = 60;
    page.items.push_back(layout::paint::DrawItem{emoji_run(12)});
    auto out = pdf::write_pdf_items(doc::Document{}, {page}, pdf::PdfOptions{});
    ASSERT_TRUE(out);
    const auto path = (std::filesystem::path(testing::TempDir()) / "colour_glyph.pdf").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));

    // One picture for the glyph, at 8 times the point size (96 pixels for 12 points).
    const auto listing = pdf::tools::run_tool({"pdfimages", "-list", path}).out;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line), std::getline(lines, line);
    ASSERT_TRUE(std::getline(lines, line)) << listing;
    std::istringstream fields(line);
    std::string pageno, num, type;
    int width = 0;
    fields >> pageno >> num >> type >> width;
    EXPECT_EQ(type, "image");
    EXPECT_GE(width, 80);

    // Rasterised back, the glyph is in colour.
    const auto ppm_raw = pdf::tools::run_tool({"pdftoppm", "-r", "288", path}).out;  // a PPM on standard output
    ASSERT_GT(ppm_raw.size(), 20U);
    std::istringstream head(ppm_raw);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    ASSERT_EQ(magic, "P6");
    const std::size_t start = ppm_raw.size() - std::size_t(w) * h * 3;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = start; i + 2 < ppm_raw.size(); i += 3)
        rgba.insert(rgba.end(), {std::uint8_t(ppm_raw[i]), std::uint8_t(ppm_raw[i + 1]), std::uint8_t(ppm_raw[i + 2]), 255});
    EXPECT_GT(yellow_pixels(rgba), 400);
}

}
}
